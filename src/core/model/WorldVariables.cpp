/*
 * Checks variable names, cleans their values and keeps them in a map ordered by name.
 * ApplyVariableMatches routes trigger matches through Set, so every value it stores has passed
 * through IsValidName and CleanValue.
 */
#include "model/WorldVariables.h"

#include "model/Trigger.h"

#include <algorithm>

bool WorldVariables::IsValidName(std::string_view name) {
    if (name.empty() || name.size() > kMaxNameLength)
        return false;
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '_';
        if (!ok)
            return false;
    }
    return true;
}

std::string WorldVariables::CleanValue(std::string_view value) {
    std::string out;
    // Cleaning swaps bytes one for one, so out is exactly as long as value. The reserve is capped
    // because anything past the limit is cut below.
    out.reserve(std::min(value.size(), kMaxValueLength));
    for (char c : value)
        out += static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? ' ' : c;
    if (out.size() > kMaxValueLength) {
        std::size_t cut = kMaxValueLength;
        // Back off continuation bytes so a multi-byte character is never
        // left half there.
        while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80)
            --cut;
        out.resize(cut);
    }
    return out;
}

const std::string* WorldVariables::Find(std::string_view name) const {
    auto it = m_values.find(name);
    return it == m_values.end() ? nullptr : &it->second;
}

bool WorldVariables::Set(std::string_view name, std::string_view value) {
    if (!IsValidName(name))
        return false;
    std::string clean = CleanValue(value);
    // The transparent std::less<> lets a string_view look the name up. A std::string key is built
    // only when the name is new.
    if (auto it = m_values.find(name); it != m_values.end())
        it->second = std::move(clean);
    else
        m_values.emplace(std::string(name), std::move(clean));
    return true;
}

bool WorldVariables::Remove(std::string_view name) {
    auto it = m_values.find(name);
    if (it == m_values.end())
        return false;
    m_values.erase(it);
    return true;
}

std::vector<std::string> ApplyVariableMatches(const std::vector<TriggerLineMatch>& matches,
                                              WorldVariables& variables) {
    std::vector<std::string> set;
    for (const TriggerLineMatch& match : matches) {
        if (!match.trigger)
            continue;
        const std::string& name = match.trigger->m_extras.setVariable;
        if (name.empty() || !variables.Set(name, match.variableValue))
            continue;
        set.push_back(name);
    }
    return set;
}
