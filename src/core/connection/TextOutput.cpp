#include "connection/TextOutput.h"

#include "connection/TextBuffer.h"
#include "persistence/FileError.h"
#include "base/UserInterface.h"

#include <cstdarg>

void TextOutput::ShowText(std::string_view text) {
    text = CutToBuffer(text);
    WriteLog(text);
    m_output.AddText(text);
}

void TextOutput::ShowFormat(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string text = FormatTextV(format, args);
    va_end(args);
    ShowText(text);
}

void TextOutput::EndLine() {
    if (m_output.IsNewestLineComplete())
        return;
    WriteLog("\n");
    m_output.EndLine();
}

void TextOutput::WriteLog(std::string_view text) {
    if (!m_log)
        return;
    try {
        m_log->WriteLog(text);
    } catch (const CFileException& e) {
        m_ui.message("Error writing to log file:\n" + FileErrorText(e.m_cause));
    }
}
