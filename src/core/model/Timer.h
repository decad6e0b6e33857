#pragma once

#include "model/SelArray.h"

#include <string>
#include <string_view>
#include <vector>

// A rule that sends its commands every so often while its world is
// connected. Timers never enter the world list file (their classes are not
// in the class registry, so no file can name them); their sets live in the
// settings file beside it.
class CTimer : public CSelectable {
public:
    static const ClassRecord classCTimer;
    const ClassRecord& GetRuntimeClass() const override { return classCTimer; }

    // Intervals are whole tenths of a second, from a tenth to a day.
    static constexpr int kMinTenths = 1;
    static constexpr int kMaxTenths = 24 * 60 * 60 * 10;
    static bool IsValidInterval(int tenths) { return tenths >= kMinTenths && tenths <= kMaxTenths; }

    CTimer() = default;
    CTimer(std::string name, int tenths, bool repeat, std::string commands, bool enabled = true)
        : CSelectable(std::move(name)), m_tenths(tenths), m_repeat(repeat),
          m_commands(std::move(commands)), m_enabled(enabled) {}

    // Never archived: the world list file has no room for timers.
    void Serialize(CArchive&) override {}
    std::unique_ptr<CSelectable> Clone() const override { return std::make_unique<CTimer>(*this); }

    int m_tenths = 600;
    // Sends every interval; otherwise once, an interval after the world
    // connects.
    bool m_repeat = true;
    // What is sent, as if typed: aliases, stacking and "@{...}" apply.
    std::string m_commands;
    bool m_enabled = true;
    // Keys of its entry in the settings file that this version does not
    // know (the text of a JSON object, or empty), written back as they came.
    std::string m_otherKeys;
};

class CTimerArray : public CSelArray {
public:
    static const ClassRecord classCTimerArray;
    const ClassRecord& GetRuntimeClass() const override { return classCTimerArray; }
    using CSelArray::CSelArray;
    const ClassRecord& ItemClass() const override { return CTimer::classCTimer; }
    void Serialize(CArchive&) override {}
    CTimer* GetTimer(int index) const { return static_cast<CTimer*>(GetAt(index)); }
    std::unique_ptr<CSelectable> Clone() const override {
        auto copy = deepCopy<CTimerArray>();
        static_cast<CTimerArray&>(*copy).m_keptTimers = m_keptTimers;
        return copy;
    }

    // Timers of the settings file that could not be read, as they came
    // (JSON texts): written back after the others.
    std::vector<std::string> m_keptTimers;
};

// The command lines of a timer's commands: one a line of the editor's box
// (line feeds, with or without carriage returns); a last empty line is
// not a command.
std::vector<std::string> TimerCommandLines(std::string_view commands);

// An interval as the editor and the tool show it: "0.1", "2.5", "600".
std::string FormatTenths(int tenths);
// Reads seconds with at most one decimal ("0.1", "10", "2.5"); -1 when the
// text is not such a number or lies outside the allowed range.
int ParseTenths(std::string_view seconds);
