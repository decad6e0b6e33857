#include "connection/IncomingPipeline.h"

#include "connection/DeferredInterface.h"
#include "connection/TextBuffer.h"
#include "connection/TextOutput.h"
#include "display/CharacterCoding.h"
#include "display/Escape.h"
#include "display/LineShape.h"
#include "model/Trigger.h"
#include "model/WordRules.h"
#include "model/World.h"
#include "persistence/MudDoc.h"

#include <algorithm>
#include <cstring>

namespace {

// Servers send zero bytes (a telnet CR is followed by one). A zero in the
// trigger text would end it for every trigger, and a zero in the log would
// end the line there for any reader, so neither keeps them; the output
// drops them as control characters anyway.
void DropZeros(std::string& text, std::size_t from = 0) {
    // Most blocks have none: finding that out is one scan.
    const void* zero = std::memchr(text.data() + from, 0, text.size() - from);
    if (zero == nullptr)
        return;
    const auto first = text.begin() + (static_cast<const char*>(zero) - text.data());
    text.erase(std::remove(first, text.end(), '\0'), text.end());
}

// What of a trigger text the next block's trigger text starts with: the
// incomplete line after the last line break, at most the limit's worth of
// its end, and then from a word's start.
std::string LineSoFar(const std::string& text, std::size_t limit) {
    const std::size_t lineBreak = text.find_last_of("\r\n");
    std::size_t start = lineBreak == std::string::npos ? 0 : lineBreak + 1;
    if (text.size() - start > limit) {
        // An ASCII delimiter is one in every character set and never part of
        // a longer character.
        auto delimiter = [&](std::size_t at) {
            return IsAsciiDelimiter(static_cast<unsigned char>(text[at]));
        };
        start = text.size() - limit;
        while (start < text.size() && !delimiter(start))
            ++start;
        while (start < text.size() && delimiter(start))
            ++start;
    }
    return text.substr(start);
}

} // namespace

void IncomingPipeline::EndLine() {
    m_lineSoFar.clear();
    m_cutCharacter.clear();
    m_shaper.EndLine();
}

CharacterSet IncomingPipeline::Charset() const {
    return m_charset ? m_charset->Mode() : CharacterSet::SevenBit;
}

IncomingPipeline::TriggerView IncomingPipeline::TakeTriggerText(std::string_view block) {
    const CharacterSet charset = Charset();
    // Local output (the echo of a command, a status line) may have ended the
    // newest line in the store meanwhile; the server's line goes on all the
    // same.
    TriggerView view;
    view.text = m_lineSoFar;
    view.seen = view.text.size();
    view.text += m_cutCharacter;
    // The block is stripped straight into the trigger text.
    const std::size_t front = view.text.size();
    view.text.resize(front + block.size() + 1);
    view.text.resize(front + StripEscapes(view.text.data() + front, block, 0, block.size(),
                                          GrammarFor(charset)));
    DropZeros(view.text, front);

    std::size_t cut = 0;
    if (charset == CharacterSet::Automatic || charset == CharacterSet::Utf8)
        cut = std::min(CutOffUtf8Length(view.text), view.text.size() - view.seen);
    m_cutCharacter = view.text.substr(view.text.size() - cut);
    view.text.resize(view.text.size() - cut);
    m_lineSoFar = LineSoFar(view.text, kLineSoFarLimit);
    return view;
}

std::string IncomingPipeline::LogText(std::string_view block) const {
    const CharacterSet charset = Charset();
    std::string text(block.size() + 1, '\0');
    text.resize(StripEscapes(text.data(), block, 0, block.size(), GrammarFor(charset)));
    DropZeros(text);
    if (charset == CharacterSet::Automatic)
        return StoredTextToUtf8(text);
    return text;
}

void IncomingPipeline::Show(std::string_view block) {
    m_output.Output().AddText(block);
    if (m_output.IsLogging()) {
        const std::string text = LogText(block);
        m_output.NoteServerText(text);
        m_output.WriteLog(text);
    }
    if (m_charset && m_charset->NoteReceived(block))
        m_output.ShowStatus(kLegacyServerStatus);
}

void IncomingPipeline::ShowShaped(std::string_view block, const TriggerView& view) {
    OutputSink& output = m_output.Output();
    std::string row;
    const std::string* openRow = nullptr;
    if (output.CanClearOpenLine() && !output.IsNewestLineComplete()) {
        row = output.NewestLine();
        openRow = &row;
    }
    const bool full = Charset() != CharacterSet::SevenBit;
    const LineShaper::Shaped shaped = m_shaper.Shape(block, view.text, m_cutCharacter.size(),
                                                     m_matches, openRow, full,
                                                     m_output.IsLogging(), m_logGagged);
    if (shaped.replaceOpenRow)
        output.ClearOpenLine();
    output.AddText(shaped.show);
    if (m_output.IsLogging() && !shaped.log.empty()) {
        const std::string text = LogText(shaped.log);
        m_output.NoteServerText(text);
        m_output.WriteLog(text);
    }
    if (m_charset && m_charset->NoteReceived(block))
        m_output.ShowStatus(kLegacyServerStatus);
}

std::vector<std::string> IncomingPipeline::Fire(const TriggerView& view,
                                                const CTriggerArray* triggers, FireContext& ctx) {
    m_matches.clear();
    if (!triggers)
        return {};
    return m_triggers.Fire(*triggers, {view.text.c_str(), Charset(), view.seen}, ctx, &m_matches);
}

std::vector<std::string> IncomingPipeline::Handle(std::string_view block,
                                                  const CTriggerArray* triggers,
                                                  FireContext& ctx) {
    block = CutToBuffer(block);
    // The newest line is looked at before the block continues it.
    const TriggerView view = TakeTriggerText(block);
    // The triggers run before the block is shown, as what it shows depends
    // on them; their sounds and messages still follow the text.
    DeferredInterface deferred(ctx.ui);
    FireContext firing{deferred, ctx.triggerSounds};
    std::vector<std::string> answers = Fire(view, triggers, firing);
    const bool shape = m_shaper.Pending() ||
                       std::any_of(m_matches.begin(), m_matches.end(), [](const auto& m) {
                           return m.trigger && ChangesLine(m.trigger->m_extras);
                       });
    if (m_variables && !m_matches.empty()) {
        // A match in the front seen before set its variable then.
        std::vector<TriggerLineMatch> fresh;
        for (const TriggerLineMatch& match : m_matches)
            if (match.end > view.seen && match.trigger && !match.trigger->m_extras.setVariable.empty())
                fresh.push_back(match);
        ApplyVariableMatches(fresh, *m_variables);
    }
    if (shape) {
        ShowShaped(block, view);
    } else {
        m_shaper.Pass(block, Charset() != CharacterSet::SevenBit);
        Show(block);
    }
    m_matches.clear();
    deferred.Release();
    return answers;
}

std::vector<std::string> IncomingPipeline::HandleBlock(std::string_view block,
                                                       const CTriggerArray* triggers,
                                                       FireContext& ctx) {
    return Handle(block, triggers, ctx);
}

std::vector<std::string> IncomingPipeline::HandleBlock(std::string_view block, const CMudDoc& doc,
                                                       const CWorld* world, FireContext& ctx) {
    return Handle(block, world ? doc.FindTriggerSet(world->m_triggerSet) : nullptr, ctx);
}
