/*
 * Fires a trigger set over one block of incoming text and returns the commands to send. Fire first
 * asks isCurrent whether the cached word matcher, compiled expressions and per-trigger snapshot
 * still fit the set and character set, and calls rebuild if they do not. When expressions or stop
 * word triggers exist, the text is split into lines. prepareLines converts those lines and lets
 * the expression prefilter mark candidates. For each line, fireRegexes tries the candidates and
 * the stop word triggers in set order to find where that line is cut. fireWords then runs the word
 * triggers over runs of uncut lines and over each cut line up to its cut, and answers and matches
 * are finally sorted stably by trigger index.
 */
#include "connection/TriggerRunner.h"

#include "base/UserInterface.h"
#include "model/Trigger.h"
#include "model/WordRules.h"
#include "persistence/File.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

// Being the largest int, it also sorts after every real trigger index, which lets it end the merge
// in fireRegexes.
constexpr int kNoCut = INT_MAX;

// Whether a word pattern matches anywhere on a zero-terminated line.
bool wordPatternMatches(const std::string& pattern, const char* line, CharacterSet charset) {
    if (pattern.empty())
        return false; // an empty pattern never fires
    // The pattern is tried at each word start the word rules give, up to the terminating zero;
    // only whether it matches somewhere counts, so the captures are thrown away.
    for (const char* s = TriggerFirstStart(line, charset); *s; s = TriggerNextWord(s, charset)) {
        TriggerCaptures captures;
        if (TriggerMatchAt(pattern.c_str(), s, charset, captures))
            return true;
    }
    return false;
}

// Where the next search starts after a match [begin, end): an empty match
// moves on by one character, or it would be found again.
std::size_t nextStart(std::string_view text, std::size_t begin, std::size_t end) {
    if (end > begin)
        return end;
    std::size_t next = end + 1;
    // Continuation bytes (10xxxxxx) are skipped so that the next search starts on a character
    // boundary: an empty match at 0 before "é" (C3 A9) gives 2, not 1.
    while (next < text.size() && (static_cast<unsigned char>(text[next]) & 0xC0) == 0x80)
        ++next;
    return next;
}

const char* kInvalidParameter = "Invalid paramater (%) specified in trigger :";

} // namespace

bool TriggerRunner::isCurrent(const CTriggerArray& set, CharacterSet charset) const {
    if (!m_built || charset != m_charset)
        return false;
    const std::uint64_t now = CSelectable::RuleRevision();
    // Fast path: the very set object seen at the same rule revision needs no item-by-item check.
    if (&set == m_builtFrom && now == m_builtAt)
        return true;
    // Otherwise every item must be the same object, with the same name, and for triggers the same
    // kind, case sensitivity and stop flag; any difference forces a rebuild.
    if (set.GetCount() != static_cast<int>(m_state.size()))
        return false;
    for (std::size_t i = 0; i < m_state.size(); ++i) {
        const RuleState& state = m_state[i];
        const CSelectable* item = set.Items()[i].get();
        if (item != state.item.get() || item->GetName() != state.name)
            return false;
        if (const auto* trigger = dynamic_cast<const CTrigger*>(item)) {
            const TriggerExtras& extras = trigger->m_extras;
            if (extras.kind != state.kind || extras.caseSensitive != state.caseSensitive ||
                extras.stop != state.stop)
                return false;
        }
    }
    // Recording the set address and revision (the reason these members are mutable) lets the next
    // call take the fast path.
    m_builtFrom = &set;
    m_builtAt = now;
    return true;
}

// Rebuilds the word matcher and the expression set, then snapshots each item for isCurrent and
// collects word triggers marked stop with their set index, which fireRegexes merges with the
// expressions.
void TriggerRunner::rebuild(const CTriggerArray& set, CharacterSet charset) {
    m_matcher.Rebuild(set, charset);
    m_regexes.Rebuild(set);
    m_state.clear();
    m_stopWords.clear();
    m_hasWords = false;
    for (int i = 0; i < set.GetCount(); ++i) {
        RuleState state;
        state.item = set.Items()[static_cast<std::size_t>(i)];
        state.name = state.item->GetName();
        if (const auto* trigger = dynamic_cast<const CTrigger*>(state.item.get())) {
            state.kind = trigger->m_extras.kind;
            state.caseSensitive = trigger->m_extras.caseSensitive;
            state.stop = trigger->m_extras.stop;
            if (state.kind == TriggerMatchKind::Words) {
                m_hasWords = true;
                if (state.stop)
                    m_stopWords.push_back({i, trigger, WordPattern(state.name, charset)});
            }
        }
        m_state.push_back(std::move(state));
    }
    m_charset = charset;
    m_builtFrom = &set;
    m_builtAt = CSelectable::RuleRevision();
    m_built = true;
}

bool TriggerRunner::fireRegex(TriggerRegexSet::Entry& entry, const Line& line,
                              const FireContext& ctx, std::vector<Tagged>& answers,
                              std::vector<Effect>& effects, std::vector<TaggedMatch>* matches) {
    TriggerRegex& regex = *entry.regex;
    const CTrigger& trigger = *entry.trigger;
    const TriggerExtras& extras = trigger.m_extras;
    // The expression reads the converted line in m_joined; map, when present, turns offsets in it
    // back into byte offsets of the original line.
    const std::string_view text = std::string_view(m_joined).substr(line.utf8Begin, line.utf8Length);
    const std::uint32_t* map =
        line.mapBegin == std::string_view::npos ? nullptr : m_maps.data() + line.mapBegin;
    bool matched = false;
    std::size_t start = 0;
    // start may equal the text size, so an empty match at the very end can still be found;
    // nextStart then steps past it and ends the loop.
    while (start <= text.size()) {
        // A match that runs into the end of a line the server has not ended
        // yet may take in more of it: it is read when the line goes on.
        if (regex.Search(text, start, !line.ended) != TriggerRegex::Outcome::Match)
            break;
        std::size_t begin = 0, end = 0;
        regex.Group(0, begin, end);
        matched = true;
        const std::size_t lineBegin = map ? map[begin] : begin;
        const std::size_t lineEnd = map ? map[end] : end;
        // Every match is recorded, fresh or not, with offsets into the whole input rather than
        // into the line.
        if (matches) {
            TriggerLineMatch match;
            match.trigger = &trigger;
            match.begin = line.begin + lineBegin;
            match.end = line.begin + lineEnd;
            // A faulty reference is left empty: what is shown is no command.
            if (extras.substitute)
                ExpandRegexText(extras.substitution, regex, text, match.substitution);
            if (!extras.setVariable.empty())
                ExpandRegexText(extras.variableValue, regex, text, match.variableValue);
            matches->push_back({entry.index, std::move(match)});
        }
        std::string answer;
        const bool valid = ExpandRegexText(trigger.m_response, regex, text, answer);
        // A match that ended within the seen front answered then. One that
        // ends right where the front did answered then only if it was
        // whole there; if it could still have grown, it waited for now.
        bool fresh = lineEnd > line.seen;
        // At exactly the seen boundary, the search is repeated on the text cut at the match's end,
        // as the earlier block ended there; if it returns a Match with the same bounds, the match
        // was already whole then and answered then.
        if (lineEnd == line.seen && line.seen > 0) {
            std::size_t b = 0, e = 0;
            fresh = !(regex.Search(text.substr(0, end), start, true) ==
                          TriggerRegex::Outcome::Match &&
                      regex.Group(0, b, e) && b == begin && e == end);
        }
        if (fresh) {
            if (ctx.triggerSounds && !trigger.m_soundFile.empty())
                effects.push_back({trigger.m_soundFile, {}});
            // The sound has already been queued; a bad reference in the response is reported once
            // and ends this expression on this line, while the line still counts as matched.
            if (!valid) {
                effects.push_back({{}, kInvalidParameter + trigger.GetName()});
                break;
            }
            // An empty answer sends nothing, but the match still counts, so a stop expression
            // still cuts the line.
            if (!answer.empty())
                answers.push_back({entry.index, std::move(answer)});
        }
        start = nextStart(text, begin, end);
    }
    return matched;
}

// Each line is appended to m_joined in the form the expressions read, followed by a newline, with
// its start, length and end offset recorded. Its offset map is appended to m_maps only when that
// map is non-empty, so lines whose offsets are unchanged keep mapBegin at npos.
void TriggerRunner::prepareLines(std::vector<Line>& lines, CharacterSet charset) {
    m_joined.clear();
    m_lineEnds.clear();
    m_maps.clear();
    m_marks.clear();
    for (Line& line : lines) {
        m_line.Read(line.text, charset);
        line.utf8Begin = m_joined.size();
        line.utf8Length = m_line.Text().size();
        m_joined += m_line.Text();
        m_lineEnds.push_back(static_cast<std::uint32_t>(m_joined.size()));
        m_joined += '\n';
        if (!m_line.Map().empty()) {
            line.mapBegin = m_maps.size();
            m_maps.insert(m_maps.end(), m_line.Map().begin(), m_line.Map().end());
        }
    }
    // The prefilter reports (line, entry) pairs over the joined text. Sorting and removing
    // duplicates leaves each pair once, ordered by line and then by entry, which Fire walks with
    // one iterator.
    m_regexes.Scan(m_joined, m_lineEnds, [this](std::uint32_t line, int entry) {
        m_marks.emplace_back(line, entry);
    });
    std::sort(m_marks.begin(), m_marks.end());
    m_marks.erase(std::unique(m_marks.begin(), m_marks.end()), m_marks.end());
}

// Candidates are entry numbers into the expression set, and each entry's index is its position in
// the trigger set. Stop word triggers are merged in by that index, so the first one in set order
// decides the cut. With candidates at indices 2 and 7 and a stop word at 5: 2 fires, 5 is tested,
// and if it matches, 5 is returned and 7 is never tried.
int TriggerRunner::fireRegexes(const Line& line, const std::vector<int>& candidates,
                               CharacterSet charset, const FireContext& ctx,
                               std::vector<Tagged>& answers, std::vector<Effect>& effects,
                               std::vector<TaggedMatch>* matches) {
    if (candidates.empty() && m_stopWords.empty())
        return kNoCut;
    // The word rules need a zero-terminated string, while line.text is a view into the larger
    // input; the copy is made only when stop words exist.
    std::string zeroTerminated;
    if (!m_stopWords.empty())
        zeroTerminated.assign(line.text);
    // The candidates and the "stop" word triggers, merged in set order.
    auto candidate = candidates.begin();
    auto stopWord = m_stopWords.begin();
    for (;;) {
        const int nextRegex =
            candidate != candidates.end() ? m_regexes.At(*candidate).index : kNoCut;
        const int nextStop = stopWord != m_stopWords.end() ? stopWord->index : kNoCut;
        if (nextRegex == kNoCut && nextStop == kNoCut)
            return kNoCut;
        if (nextRegex < nextStop) {
            TriggerRegexSet::Entry& entry = m_regexes.At(*candidate++);
            // A stop expression cuts the line only when it matched; one that did not match lets
            // the following triggers run.
            if (fireRegex(entry, line, ctx, answers, effects, matches) &&
                entry.trigger->m_extras.stop)
                return entry.index;
        } else {
            const StopWord& stop = *stopWord++;
            // Here a stop word trigger is only tested for the cut; its answers come later from
            // fireWords.
            if (wordPatternMatches(stop.pattern, zeroTerminated.c_str(), charset))
                return stop.index;
        }
    }
}

int TriggerRunner::indexOf(const CTrigger* trigger) const {
    for (std::size_t i = 0; i < m_state.size(); ++i)
        if (m_state[i].item.get() == trigger)
            return static_cast<int>(i);
    // A trigger not found gets the count, which sorts after every trigger of the set.
    return static_cast<int>(m_state.size());
}

void TriggerRunner::fireWords(const Line& line, CharacterSet charset, int cut,
                              FireContext& ctx, std::vector<TaggedMatch>* found,
                              std::vector<Tagged>& answers) {
    const std::string text(line.text);
    // The copy gives the word rules a zero-terminated string. seen is passed along so that matches
    // in the front already seen answer nothing.
    const TriggerInput input{text.c_str(), charset, line.seen};
    // Offsets come back relative to this line; the caller's are into the
    // whole text.
    auto keep = [&](std::vector<TriggerLineMatch>& words, int index) {
        for (TriggerLineMatch& match : words) {
            match.begin += line.begin;
            match.end += line.begin;
            found->push_back({index < 0 ? indexOf(match.trigger) : index, std::move(match)});
        }
        words.clear();
    };
    std::vector<TriggerLineMatch> words;
    std::vector<TriggerLineMatch>* wordsOut = found ? &words : nullptr;
    if (cut == kNoCut) {
        for (TriggerSetMatcher::Fired& fired : m_matcher.Fire(input, ctx, wordsOut))
            answers.push_back({fired.index, std::move(fired.answer)});
        if (found)
            keep(words, -1);
        return;
    }
    // Only the triggers up to the one that stopped the line are tried.
    for (int i = 0; i <= cut && i < static_cast<int>(m_state.size()); ++i) {
        const RuleState& state = m_state[static_cast<std::size_t>(i)];
        const auto* trigger = dynamic_cast<const CTrigger*>(state.item.get());
        if (!trigger || state.kind != TriggerMatchKind::Words)
            continue;
        for (std::string& answer : trigger->Fire(input, ctx, wordsOut))
            answers.push_back({i, std::move(answer)});
        if (found)
            keep(words, i);
    }
}

std::vector<std::string> TriggerRunner::Fire(const CTriggerArray& set, const TriggerInput& input,
                                             FireContext& ctx,
                                             std::vector<TriggerLineMatch>* matches) {
    if (!isCurrent(set, input.charset))
        rebuild(set, input.charset);
    // With no expressions and no stop words no line can be cut, so the word matcher makes a single
    // pass over the whole input.
    if (m_regexes.Empty() && m_stopWords.empty()) {
        std::vector<std::string> answers;
        for (TriggerSetMatcher::Fired& fired : m_matcher.Fire(input, ctx, matches))
            answers.push_back(std::move(fired.answer));
        return answers;
    }

    const std::string_view text(input.text);
    const CharacterSet charset = input.charset;
    // The lines of the text and where each stopped (kNoCut: nowhere).
    std::vector<Line> split;
    // The text is split at each CR or LF, and empty stretches such as the one between CR and LF
    // make no line, so only the last line can be unended. seen is clamped to each line: with seen
    // 12, a line at 10 of length 5 gets 2 and a line at 15 gets 0.
    for (std::size_t begin = 0; begin < text.size();) {
        std::size_t end = text.find_first_of("\r\n", begin);
        const bool ended = end != std::string_view::npos;
        if (!ended)
            end = text.size();
        if (end > begin) {
            Line line;
            line.begin = begin;
            line.text = text.substr(begin, end - begin);
            line.seen = input.seen > begin ? std::min(input.seen - begin, line.text.size()) : 0;
            line.ended = ended;
            split.push_back(line);
        }
        begin = end + 1;
    }
    // Without expressions, the marks are cleared so that the loop below finds none left over from
    // an earlier block.
    if (!m_regexes.Empty())
        prepareLines(split, charset);
    else
        m_marks.clear();

    std::vector<std::pair<Line, int>> lines;
    std::vector<Tagged> answers;
    std::vector<Effect> effects;
    std::vector<TaggedMatch> found;
    std::vector<TaggedMatch>* foundOut = matches ? &found : nullptr;
    bool anyCut = false;
    auto mark = m_marks.begin();
    const std::vector<int> none;
    const std::vector<int>& always = m_regexes.Empty() ? none : m_regexes.Always();
    for (std::size_t n = 0; n < split.size(); ++n) {
        // The expressions worth running here: those that always run, and
        // those the prefilter marked for this line, in set order.
        m_candidates.clear();
        // This line's marks are contiguous because they are sorted by line; own keeps their start
        // while mark moves past them to the next line.
        auto own = mark;
        while (mark != m_marks.end() && mark->first == n)
            ++mark;
        std::size_t a = 0;
        // Merges the line's marked entries with those that always run, by entry number, into one
        // ordered candidate list.
        for (auto m = own; m != mark || a < always.size();) {
            if (m == mark || (a < always.size() && always[a] < m->second))
                m_candidates.push_back(always[a++]);
            else
                m_candidates.push_back((m++)->second);
        }
        const int cut =
            fireRegexes(split[n], m_candidates, charset, ctx, answers, effects, foundOut);
        anyCut = anyCut || cut != kNoCut;
        lines.push_back({split[n], cut});
    }

    if (m_hasWords) {
        if (!anyCut) {
            // No line stopped: one pass over the whole text, as without
            // expressions.
            std::vector<TriggerLineMatch> words;
            // The matcher's matches carry no set index, so indexOf tags each one for the final
            // sort.
            for (TriggerSetMatcher::Fired& fired :
                 m_matcher.Fire(input, ctx, matches ? &words : nullptr))
                answers.push_back({fired.index, std::move(fired.answer)});
            for (TriggerLineMatch& match : words)
                found.push_back({indexOf(match.trigger), std::move(match)});
        } else {
            // Runs of lines that nothing stopped are fired as one text, so
            // that a word match may still run on across their line breaks.
            std::size_t runBegin = 0, runEnd = 0;
            bool inRun = false;
            // runEnd is the end of the last uncut line, so the run's text keeps the line breaks
            // between those lines.
            auto fireRun = [&] {
                if (!inRun)
                    return;
                Line run;
                run.begin = runBegin;
                run.text = text.substr(runBegin, runEnd - runBegin);
                run.seen = input.seen > runBegin ? std::min(input.seen - runBegin, run.text.size())
                                                 : 0;
                fireWords(run, charset, kNoCut, ctx, foundOut, answers);
                inRun = false;
            };
            for (const auto& [line, cut] : lines) {
                if (cut == kNoCut) {
                    if (!inRun)
                        runBegin = line.begin;
                    inRun = true;
                    runEnd = line.begin + line.text.size();
                    continue;
                }
                // A cut line ends the current run, which is fired first; the cut line is then
                // fired on its own, up to its cut.
                fireRun();
                fireWords(line, charset, cut, ctx, foundOut, answers);
            }
            fireRun();
        }
    }

    for (const Effect& effect : effects) {
        // A sound is played only when its file exists; a message is shown regardless of the sound.
        if (!effect.sound.empty() && FileExists(effect.sound))
            ctx.ui.playSound(effect.sound);
        if (!effect.message.empty())
            ctx.ui.message(effect.message);
    }

    // The stable sort by trigger index keeps each trigger's answers in the order they were added:
    // line by line for expressions, text order for word triggers.
    std::stable_sort(answers.begin(), answers.end(),
                     [](const Tagged& a, const Tagged& b) { return a.index < b.index; });
    std::vector<std::string> out;
    out.reserve(answers.size());
    for (Tagged& tagged : answers)
        out.push_back(std::move(tagged.answer));
    if (matches) {
        std::stable_sort(found.begin(), found.end(), [](const TaggedMatch& a, const TaggedMatch& b) {
            return a.index < b.index;
        });
        for (TaggedMatch& tagged : found)
            matches->push_back(std::move(tagged.match));
    }
    return out;
}
