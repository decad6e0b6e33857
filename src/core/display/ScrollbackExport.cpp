/*
 * Turns a window's stored scroll-back into plain text or into an HTML page that keeps its colours,
 * and writes a text to disk so that the target is replaced whole. Both exporters walk the buffer
 * from its highest line index down to 0, which puts the oldest line first, and give every line a
 * line end. Each piece of text passes through ShownText, which turns control bytes into spaces
 * and, in 7-bit, drops bytes from 0x80 up. WriteWholeFile is separate from both and takes their
 * result as its contents.
 */
#include "display/ScrollbackExport.h"

#include "display/CharacterCoding.h"
#include "display/LineRuns.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

// A run's characters as shown: control characters kept in the store (a
// lone ESC) show as spaces; 7-bit shows no byte from 0x80 up.
std::string ShownText(std::string_view bytes, CharacterSet charset) {
    std::string out;
    // In 7-bit a byte from 0x80 up is dropped rather than replaced, so the result can be shorter:
    // bytes 'a', 0xE9, 'b' give "ab".
    if (charset == CharacterSet::SevenBit) {
        for (const char c : bytes) {
            const auto u = static_cast<unsigned char>(c);
            if (u < 0x80)
                out += u < 0x20 || u == 0x7F ? ' ' : c;
        }
        return out;
    }
    // The control check runs on the decoded UTF-8. Every byte of a multi-byte sequence is 0x80 or
    // above, so only single-byte controls are turned into spaces.
    out = DisplayTextUtf8(bytes, charset);
    for (char& c : out) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F)
            c = ' ';
    }
    return out;
}

std::string CssColour(Colour c) {
    // With each component at most 0xFF, "#rrggbb" takes seven characters, and the terminator fills
    // the eighth byte.
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", RedOf(c), GreenOf(c), BlueOf(c));
    return text;
}

} // namespace

// Both quote signs are escaped, so the result can go inside a single- or double-quoted attribute
// as well as in element text.
std::string HtmlEscape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c; break;
        }
    }
    return out;
}

std::string ScrollbackPlainText(const OutputBuffer& buffer, CharacterSet charset) {
    std::string out;
    const EscapeGrammar grammar = GrammarFor(charset);
    // Index 0 is the newest line, so counting down writes the oldest first.
    for (int i = buffer.LineCount() - 1; i >= 0; --i) {
        out += ShownText(StripEscapes(buffer.Line(i), 0, std::string::npos, grammar), charset);
        out += '\n';
    }
    return out;
}

std::string ScrollbackHtml(const OutputBuffer& buffer, CharacterSet charset,
                           const UserColours& colours, std::string_view title) {
    std::string out;
    out += "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>";
    out += HtmlEscape(title);
    out += "</title>\n</head>\n<body style=\"margin:0\">\n<pre style=\"margin:0;padding:4px;"
           "font-family:monospace;color:";
    out += CssColour(colours.Foreground());
    out += ";background:";
    out += CssColour(colours.Background());
    out += "\">";
    // Created once before the first line and passed to each line's LineRuns, rather than made
    // fresh for every line.
    ColourState state(colours);
    for (int i = buffer.LineCount() - 1; i >= 0; --i) {
        LineRuns runs(buffer.Line(i), state, colours, charset);
        for (TextRun run; runs.Next(run);) {
            const std::string text = ShownText(run.text, charset);
            // A run can be empty once shown, for example a run of only high bytes in 7-bit; it
            // then adds no empty span.
            if (text.empty())
                continue;
            // A run in the page's own colours needs no span, because the pre element already sets
            // those colours.
            const bool plain = run.foreground == colours.Foreground() &&
                               run.background == colours.Background() && !run.underline;
            if (plain) {
                out += HtmlEscape(text);
                continue;
            }
            out += "<span style=\"color:";
            out += CssColour(run.foreground);
            out += ";background:";
            out += CssColour(run.background);
            if (run.underline)
                out += ";text-decoration:underline";
            out += "\">";
            out += HtmlEscape(text);
            out += "</span>";
        }
        out += '\n';
    }
    out += "</pre>\n</body>\n</html>\n";
    return out;
}

std::string WriteWholeFile(const std::string& path, std::string_view contents) {
    namespace fs = std::filesystem;
    const fs::path target(path);
    // The temporary file sits beside the target with ".part" appended. The target is touched only
    // by the rename after a complete write, and every failure path removes the temporary file.
    fs::path temp = target;
    temp += ".part";
    {
        // The inner block closes the stream before the rename.
        std::ofstream file(temp, std::ios::binary | std::ios::trunc);
        if (!file)
            return "Unable to create " + temp.string() + ": " + std::strerror(errno);
        file.write(contents.data(), static_cast<std::streamsize>(contents.size()));
        file.flush();
        if (!file) {
            file.close();
            std::error_code ignored;
            fs::remove(temp, ignored);
            return "Unable to write " + path + ": " + std::strerror(errno);
        }
    }
    std::error_code ec;
    // The rename replaces an existing target; its error code is reported in place of errno.
    fs::rename(temp, target, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(temp, ignored);
        return "Unable to write " + path + ": " + ec.message();
    }
    return {};
}
