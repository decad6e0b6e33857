#pragma once

#include <string>
#include <vector>

class CSpeedWalk;
class CSpeedWalkArray;
class UserInterface;

// What the speedwalk list dialog does with one speedwalk set, changed in
// place. Keys stay unique without regard to case.
class SpeedWalkListEditor {
public:
    SpeedWalkListEditor(CSpeedWalkArray& set, UserInterface& ui);

    // One line per speedwalk, its key, a tab and its text, in list order.
    std::vector<std::string> Entries() const;
    // The speedwalk a list line stands for, or null for an empty line.
    CSpeedWalk* WalkOfEntry(const std::string& entry) const;

    // Each returns false when the key was refused with its message (the list
    // is then not refilled) and true otherwise. An empty key is refused too:
    // a speedwalk without a key could never be expanded, edited or deleted.
    bool AddEntry(const std::string& key, const std::string& text);
    bool EditEntry(CSpeedWalk& walk, const std::string& key, const std::string& text);
    // Asks, and on OK removes the speedwalk of that line; true when removed.
    bool DeleteEntry(const std::string& entry);

private:
    // Whether another speedwalk than `self` has that key, in any case.
    bool keyTaken(const std::string& key, const CSpeedWalk* self) const;

    CSpeedWalkArray& m_set;
    UserInterface& m_ui;
};

// The refusal of the speedwalk settings, or empty when they may be kept.
std::string SpeedWalkSettingsRefusal(bool enabled, const std::string& prefix);
