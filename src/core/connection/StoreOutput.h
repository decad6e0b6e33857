#pragma once

#include "connection/TextOutput.h"
#include "display/OutputBuffer.h"
#include "display/StatusLineWrap.h"

// The text pipelines' view of a plain line store with settings held as
// values: what the tools and benchmarks show text into. The output window
// keeps its own sink, which also scrolls, repaints and beeps.
class StoreOutput : public OutputSink {
public:
    explicit StoreOutput(const TextSettings& settings = {}) : m_settings(settings) {}

    void AddText(std::string_view text) override { m_buffer.AddText(text, m_settings); }
    bool IsNewestLineComplete() const override { return m_buffer.IsNewestLineComplete(); }
    std::string NewestLine() const override {
        return m_buffer.LineCount() > 0 ? std::string(m_buffer.Line(0)) : std::string();
    }
    void EndLine() override { m_buffer.EndLine(); }
    void AddStatusText(std::string_view line) override {
        m_buffer.AddText(WrapStatusLine(line, m_settings.WrapWidth(), m_settings.charset),
                         m_settings);
    }

    bool CanClearOpenLine() const override { return true; }
    void ClearOpenLine() override { m_buffer.ClearOpenLine(); }

    const OutputBuffer& Buffer() const { return m_buffer; }
    TextSettings& Settings() { return m_settings; }

private:
    OutputBuffer m_buffer;
    TextSettings m_settings;
};
