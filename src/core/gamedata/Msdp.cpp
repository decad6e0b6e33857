/*
 * Decodes MSDP subnegotiation payloads into a JSON object and drives the MSDP side of a session.
 * Parser walks the bytes once, left to right, with a single position. Run reads each top-level
 * VAR, values gathers the VALs after a name, and value recurses into tables and arrays. Every
 * fault is folded into one problem string instead of stopping the read. MsdpReader asks for the
 * usual variables when the option starts, asks once for the extra names a server lists, and merges
 * each parsed block under "MSDP" in the shared GameData until Stopped removes it and clears the
 * once-only flag.
 */
#include "gamedata/Msdp.h"

#include "editors/FieldText.h"
#include "gamedata/GameJsonReader.h"

#include <algorithm>

namespace {

class Parser {
public:
    explicit Parser(std::string_view text) : m_text(text) {}

    MsdpParse Run() {
        MsdpParse out;
        while (m_pos < m_text.size()) {
            // Any byte before the first VAR, or left over after a value, is dropped one at a time
            // so that the next VAR can still be found.
            if (byte() != Msdp::Var) {
                fault("data outside a variable");
                ++m_pos;
                continue;
            }
            ++m_pos;
            std::string name = ShownText(text());
            GameJson value = values(0);
            // The value is read before the name is checked, so a nameless variable's VALs are
            // consumed and discarded along with it.
            if (name.empty()) {
                fault("a variable without a name");
                continue;
            }
            put(variables, std::move(name), std::move(value));
        }
        out.variables = variables.Take();
        out.problem = m_problem;
        return out;
    }

private:
    unsigned char byte() const { return static_cast<unsigned char>(m_text[m_pos]); }
    bool at(unsigned char code) const { return m_pos < m_text.size() && byte() == code; }

    // Each kind of fault is told once: a message already contained in the problem string is not
    // added again, and messages are joined with "; ".
    void fault(const std::string& what) {
        if (m_problem.find(what) != std::string::npos)
            return;
        if (!m_problem.empty())
            m_problem += "; ";
        m_problem += what;
    }

    // Reads up to the next control byte (any value from 0 through ArrayClose) or to the end; the
    // result may be an empty view.
    std::string_view text() {
        const std::size_t start = m_pos;
        while (m_pos < m_text.size() && byte() > Msdp::ArrayClose)
            ++m_pos;
        return m_text.substr(start, m_pos - start);
    }

    // The VALs after a name: one is the value, several are an array.
    GameJson values(int depth) {
        // For example, VAR HEALTH VAL 50 gives "50", VAR X VAL a VAL b gives ["a","b"], and a name
        // with no VAL gives "".
        GameJson all = GameJson::array();
        while (at(Msdp::Val)) {
            ++m_pos;
            all.push_back(value(depth));
        }
        if (all.empty())
            return "";
        if (all.size() == 1)
            return std::move(all[0]);
        return all;
    }

    GameJson value(int depth) {
        if (at(Msdp::TableOpen) || at(Msdp::ArrayOpen)) {
            const bool table = at(Msdp::TableOpen);
            ++m_pos;
            // Depth counts open tables and arrays, and the outermost one checks 1. So 64 nested
            // levels are read, while the 65th is skipped whole and becomes null.
            if (depth + 1 > Msdp::kMaxDepth) {
                fault("nesting deeper than 64 levels");
                skipNested();
                return nullptr;
            }
            GameJson out = GameJson::array();
            ObjectBuilder keyed;
            const unsigned char close = table ? Msdp::TableClose : Msdp::ArrayClose;
            // A table takes VAR pairs and an array takes VALs. Any other byte is a fault and is
            // skipped, so the loop always advances.
            while (m_pos < m_text.size() && !at(close)) {
                if (table && at(Msdp::Var)) {
                    ++m_pos;
                    std::string name = ShownText(text());
                    put(keyed, std::move(name), values(depth + 1));
                } else if (!table && at(Msdp::Val)) {
                    ++m_pos;
                    out.push_back(value(depth + 1));
                } else {
                    fault("a table or array out of order");
                    ++m_pos;
                }
            }
            // Running out of bytes before the close keeps what was read so far.
            if (at(close))
                ++m_pos;
            else
                fault("a table or array that never closed");
            return table ? keyed.Take() : out;
        }
        return ShownText(text());
    }

    void put(ObjectBuilder& object, std::string name, GameJson value) {
        if (!object.Put(std::move(name), std::move(value)))
            fault("a table of more than " + std::to_string(GameData::kMaxKeys) +
                  " variables, cut to its first ones");
    }

    // Called just after an open byte was taken, so it starts at depth 1. Opens and closes of
    // either kind count alike, and it stops after the matching close or at the end.
    void skipNested() {
        int depth = 1;
        while (m_pos < m_text.size() && depth > 0) {
            if (byte() == Msdp::TableOpen || byte() == Msdp::ArrayOpen)
                ++depth;
            else if (byte() == Msdp::TableClose || byte() == Msdp::ArrayClose)
                --depth;
            ++m_pos;
        }
    }

    std::string_view m_text;
    ObjectBuilder variables;
    std::size_t m_pos = 0;
    std::string m_problem;
};

// What the gauges and the room line show, asked for as soon as MSDP is on.
const std::vector<std::string> kReported = {
    "CHARACTER_NAME", "HEALTH",    "HEALTH_MAX", "MANA",       "MANA_MAX",
    "MOVEMENT",       "MOVEMENT_MAX", "EXPERIENCE", "EXPERIENCE_MAX", "LEVEL",
    "ROOM_NAME",      "ROOM_EXITS", "ROOM_VNUM", "AREA_NAME", "OPPONENT_HEALTH",
    "OPPONENT_HEALTH_MAX", "OPPONENT_NAME"};

// Further variables asked for from a server's list of what it can report.
constexpr std::size_t kMaxExtraReports = 200;

} // namespace

MsdpParse ParseMsdp(std::string_view payload) {
    return Parser(payload).Run();
}

// Each value repeats the pair: REPORT with HEALTH and MANA gives VAR REPORT VAL HEALTH VAR REPORT
// VAL MANA. No values give an empty string.
std::string MsdpRequest(std::string_view name, const std::vector<std::string>& values) {
    std::string out;
    for (const std::string& v : values) {
        out += static_cast<char>(Msdp::Var);
        out += name;
        out += static_cast<char>(Msdp::Val);
        out += v;
    }
    return out;
}

std::vector<std::string> MsdpReader::Started() {
    return {MsdpRequest("LIST", {"REPORTABLE_VARIABLES"}), MsdpRequest("REPORT", kReported)};
}

TelnetOptionReader::Result MsdpReader::Read(std::string_view payload) {
    Result result;
    MsdpParse parsed = ParseMsdp(payload);
    if (!parsed.problem.empty())
        result.problem = "The server's MSDP data was malformed (" + parsed.problem +
                         "); what could be read is kept.";
    // A block with no variables changes nothing; the result then carries at most the parse
    // problem.
    if (parsed.variables.empty())
        return result;
    // The answer to LIST REPORTABLE_VARIABLES names what the server can
    // report: ask for the ones not asked for already, so that the gauges
    // and the game data window follow a game whose names differ from the
    // usual set.
    if (auto list = parsed.variables.find("REPORTABLE_VARIABLES");
        list != parsed.variables.end() && !m_askedReportable) {
        // Set before the names are read, so a later REPORTABLE_VARIABLES in this session is
        // ignored until Stopped clears the flag.
        m_askedReportable = true;
        std::vector<std::string> wanted;
        // Only text names count. Names already in kReported or already wanted are skipped, and at
        // most kMaxExtraReports are asked for.
        auto consider = [&](const GameJson& v) {
            if (!v.is_string())
                return;
            const std::string& name = v.get_ref<const std::string&>();
            if (std::find(kReported.begin(), kReported.end(), name) == kReported.end() &&
                std::find(wanted.begin(), wanted.end(), name) == wanted.end() &&
                wanted.size() < kMaxExtraReports)
                wanted.push_back(name);
        };
        if (list->is_array())
            for (const auto& v : *list)
                consider(v);
        else
            consider(*list);
        if (!wanted.empty())
            result.replies.push_back(MsdpRequest("REPORT", wanted));
    }
    // Taken before the merge, which moves the variables out; the topic is the first key in the
    // object's iteration order.
    const std::string topic = "MSDP." + parsed.variables.begin().key();
    // One block is one message: its variables merge in one pass, not each
    // through a walk of everything held.
    m_data->KeepRaw("MSDP", parsed.variables.dump());
    m_data->Merge(std::vector<std::string>{"MSDP"}, std::move(parsed.variables));
    // Notices raised by the merge are appended after any parse problem, separated by a space.
    const std::string notices = m_data->TakeNotices();
    if (!notices.empty())
        result.problem += (result.problem.empty() ? "" : " ") + notices;
    result.changed = true;
    result.topic = topic;
    return result;
}

void MsdpReader::Stopped() {
    // Dropping the MSDP data and the flag lets the next session ask for the server's list again.
    m_data->RemovePackages([](std::string_view package) { return package == "MSDP"; });
    m_askedReportable = false;
}
