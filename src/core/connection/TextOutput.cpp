/*
 * Sends the window's own text to the log and then to the output store, cutting each text to one
 * buffer and writing log line ends in the style last seen from the server.
 */
#include "connection/TextOutput.h"

#include "connection/LogLineEnds.h"
#include "connection/TextBuffer.h"
#include "display/StatusLineWrap.h"
#include "persistence/FileError.h"
#include "base/UserInterface.h"

#include <cstdarg>

void TextOutput::ShowText(std::string_view text) {
    text = CutToBuffer(text);
    WriteOwnLog(text);
    m_output.AddText(text);
}

void TextOutput::ShowStatus(std::string_view text) {
    EndLine();
    const std::string line = StatusLineText(CutToBuffer(text));
    WriteOwnLog(line);
    m_output.AddStatusText(line);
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
    // The line feed goes through WriteOwnLog, so the log gets the server's line end, CR LF by
    // default.
    WriteOwnLog("\n");
    m_output.EndLine();
}

void TextOutput::NoteServerText(std::string_view text) {
    // Text without a line end leaves the last style in place.
    if (const std::string_view end = ServerLineEnd(text); !end.empty())
        m_lineEnd = end;
}

void TextOutput::WriteOwnLog(std::string_view text) {
    if (m_log)
        WriteLog(WithLineEnds(text, m_lineEnd));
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
