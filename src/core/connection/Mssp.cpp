/*
 * Parses an MSSP subnegotiation payload into named variables with their values and keeps the
 * latest set for lookup. ParseMssp walks the bytes once, a Var byte starting a name and a Val byte
 * starting a value of the last named variable, and records malformed input as problem text instead
 * of failing. MsspReader::Read replaces its variables with each parse and reports whether they
 * changed; Find and TlsPort match names without regard to case.
 */
#include "connection/Mssp.h"

#include <algorithm>
#include <cctype>

namespace {

bool EqualsNoCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::toupper(static_cast<unsigned char>(x)) ==
               std::toupper(static_cast<unsigned char>(y));
    });
}

void AddProblem(std::string& problems, const std::string& problem) {
    // A problem whose text is already present is not added again, so a limit hit many times is
    // reported once.
    if (problems.find(problem) != std::string::npos)
        return;
    if (!problems.empty())
        problems += "; ";
    problems += problem;
}

std::optional<std::uint16_t> PortOf(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    // More than five characters cannot be a port; a five-digit value such as 99999 still fits in
    // unsigned and is refused by the range check below.
    if (text.empty() || text.size() > 5)
        return std::nullopt;
    unsigned value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (value < 2 || value > 65535)
        return std::nullopt;
    return static_cast<std::uint16_t>(value);
}

} // namespace

MsspParse ParseMssp(std::string_view payload) {
    MsspParse out;
    enum class In { Nothing, Name, Value } in = In::Nothing;
    MsspVariable* current = nullptr;
    std::string* text = nullptr;
    std::string scratch;
    bool strayBytes = false;
    bool nameless = false;
    bool nulBytes = false;

    // Ends the name or value being read.
    auto finish = [&] {
        // Only a name in progress needs finishing; a value is written in place through `text` as
        // its bytes arrive.
        if (in != In::Name)
            return;
        std::string name = std::move(scratch);
        scratch.clear();
        current = nullptr;
        if (name.empty()) {
            nameless = true;
            return;
        }
        // Looked up without regard to case, so merged that way too: "TLS"
        // and "tls" are one variable, not a shown one and a hidden one.
        for (MsspVariable& v : out.variables) {
            if (EqualsNoCase(v.name, name)) {
                current = &v;
                return;
            }
        }
        // Past the limit a new name gets no entry and `current` stays null, so its values are
        // skipped.
        if (out.variables.size() >= Mssp::kMaxVariables) {
            AddProblem(out.problem,
                       "more than " + std::to_string(Mssp::kMaxVariables) + " variables");
            return;
        }
        out.variables.push_back({std::move(name), {}});
        current = &out.variables.back();
    };

    for (char c : payload) {
        const auto b = static_cast<unsigned char>(c);
        if (b == Mssp::Var) {
            finish();
            in = In::Name;
            text = &scratch;
            continue;
        }
        if (b == Mssp::Val) {
            finish();
            // With no current variable the value's bytes are read but thrown away, since `text` is
            // null.
            if (!current) {
                // A value of no variable (or of one that was dropped).
                in = In::Value;
                text = nullptr;
                // Counts as data before the first variable only while no variable and no empty
                // name has been seen.
                if (out.variables.empty() && !nameless)
                    strayBytes = true;
                continue;
            }
            in = In::Value;
            if (current->values.size() >= Mssp::kMaxValues) {
                AddProblem(out.problem, "more than " + std::to_string(Mssp::kMaxValues) +
                                            " values for " + current->name);
                text = nullptr;
                continue;
            }
            current->values.emplace_back();
            text = &current->values.back();
            continue;
        }
        // NUL bytes are dropped from names and values wherever they occur, and only reported.
        if (b == 0) {
            nulBytes = true;
            continue;
        }
        if (in == In::Nothing) {
            strayBytes = true;
            continue;
        }
        if (text)
            *text += c;
    }
    // A last name with no Val byte after it is still added here (or merged into a same-named one),
    // with no values.
    finish();
    if (strayBytes)
        AddProblem(out.problem, "data before the first variable");
    if (nameless)
        AddProblem(out.problem, "a variable without a name");
    if (nulBytes)
        AddProblem(out.problem, "NUL bytes");
    return out;
}

TelnetOptionReader::Result MsspReader::Read(std::string_view payload) {
    MsspParse parsed = ParseMssp(payload);
    Result result;
    if (!parsed.problem.empty())
        result.problem = "The server's MSSP data was malformed (" + parsed.problem +
                         "); what could be read is kept.";
    // A later subnegotiation says it all again: it replaces the earlier one.
    result.changed = !m_received || parsed.variables != m_variables;
    m_variables = std::move(parsed.variables);
    m_received = true;
    return result;
}

const MsspVariable* MsspReader::Find(std::string_view name) const {
    for (const MsspVariable& v : m_variables)
        if (EqualsNoCase(v.name, name))
            return &v;
    return nullptr;
}

std::optional<std::uint16_t> MsspReader::TlsPort(std::uint16_t plainPort) const {
    // TLS is tried before SSL, and within each the first value that parses as a port other than
    // the plain one wins: TLS "4000" with plainPort 4000 and SSL " 4443 " gives 4443.
    for (const char* name : {"TLS", "SSL"}) {
        if (const MsspVariable* v = Find(name)) {
            for (const std::string& value : v->values) {
                const auto port = PortOf(value);
                if (port && *port != plainPort)
                    return port;
            }
        }
    }
    return std::nullopt;
}
