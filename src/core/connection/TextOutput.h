#pragma once

#include <string>
#include <string_view>

class UserInterface;

// Where a world window's log goes while logging is on. WriteLog writes the
// text unchanged and throws CFileException when the file refuses it.
class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void WriteLog(std::string_view text) = 0;
};

// The scroll-back store of a world window, as the text pipelines see it.
class OutputSink {
public:
    virtual ~OutputSink() = default;
    // Shows a text: escape sequences, wrapping, the line store (AddText).
    virtual void AddText(std::string_view text) = 0;
    virtual bool IsNewestLineComplete() const = 0;
    // The newest stored line, colour sequences included.
    virtual std::string NewestLine() const = 0;
    // Marks the newest line complete: the next text starts a new row.
    virtual void EndLine() = 0;
    // Shows one of the client's own status lines, already finished (see
    // StatusLineText): broken at spaces to the width server text wraps at,
    // whatever the wrap settings for server text are.
    virtual void AddStatusText(std::string_view line) = 0;
    // Whether the incomplete newest row can be emptied, for a line whose
    // look a trigger changed after part of it was shown; ClearOpenLine then
    // empties it and the next text continues it.
    virtual bool CanClearOpenLine() const { return false; }
    virtual void ClearOpenLine() {}
};

// The world window's local output: every status line, echo, speedwalk report
// and paste echo goes to the log (while logging is on) and then to the store.
class TextOutput {
public:
    TextOutput(OutputSink& output, UserInterface& ui) : m_output(output), m_ui(ui) {}

    // The log to write to; null while logging is off.
    void SetLog(LogSink* log) { m_log = log; }
    LogSink* Log() const { return m_log; }
    bool IsLogging() const { return m_log != nullptr; }
    OutputSink& Output() const { return m_output; }

    // Shows an already formatted text, cut to one text buffer.
    void ShowText(std::string_view text);
    // Formats a fixed format printf-style (see FormatText), then shows it.
    [[gnu::format(printf, 2, 3)]] void ShowFormat(const char* format, ...);
    // Shows one of the client's own status lines: always on a row of its
    // own (a prompt the server left open is ended first), as a whole
    // sentence with its full stop, wrapped only between words.
    void ShowStatus(std::string_view text);
    // Starts a new row after an unfinished newest line (a prompt, before a
    // status line), in the log as in the window, so that the log reads as
    // the window shows.
    void EndLine();

    // Writes a text to the log when logging is on. A write error is reported
    // with a message box; logging stays on and the next text tries again.
    void WriteLog(std::string_view text);
    // Server text on its way to the log: the window's own line ends follow
    // the way it ends its lines (CR LF until it shows another).
    void NoteServerText(std::string_view text);

private:
    // Writes the window's own text with the server's line ends.
    void WriteOwnLog(std::string_view text);

    OutputSink& m_output;
    UserInterface& m_ui;
    LogSink* m_log = nullptr;
    std::string m_lineEnd = "\r\n";
};
