/*
 * Keeps an INI file as a list of lines, each with its exact text and line end plus where its name
 * and value lie, so Serialize(Parse(bytes)) gives back the same bytes. Reads go through Find on
 * the lines in memory. Writes go through Apply, which edits a line in place or inserts one, and
 * are also queued in m_pending. Save rereads the file, replays the queue onto that fresh copy and
 * swaps it in only after the atomic write is committed.
 */
#include "shell/Profile.h"

#include "persistence/File.h"
#include "persistence/FileError.h"

#include <cerrno>
#include <climits>
#include <sys/stat.h>
#include <sys/types.h>

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

char FoldAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (FoldAscii(a[i]) != FoldAscii(b[i]))
            return false;
    return true;
}

bool HasLineBreakOrNul(std::string_view s) {
    // The explicit length 3 keeps the NUL in the set; the literal alone would end at the NUL and
    // search for CR and LF only.
    return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// Each rule keeps a written line reading back under the same name: ']' would end a section name
// early, blanks at the ends are trimmed by Classify so the name would never match again, '=' would
// split the key, and a key starting with '[' or ';' would parse as a section or a comment.
bool IsStorable(std::string_view section, std::string_view key, std::string_view value) {
    if (HasLineBreakOrNul(section) || HasLineBreakOrNul(key) || HasLineBreakOrNul(value))
        return false;
    if (section.find(']') != std::string_view::npos ||
        (!section.empty() && (IsBlank(section.front()) || IsBlank(section.back()))))
        return false;
    if (key.empty() || key.find('=') != std::string_view::npos || key.front() == '[' ||
        key.front() == ';' || IsBlank(key.front()) || IsBlank(key.back()))
        return false;
    return true;
}

// Creates every missing folder above the file, the way a configuration folder
// is expected to be made: readable by its owner only. Failures are left for
// the write that follows to report.
void CreateParentFolders(const std::string& filePath) {
    // For "/a/b/c/app.INI" the loop makes "/a", "/a/b" and "/a/b/c" in that order, each parent
    // before its child; starting at 1 skips the empty name before the leading slash.
    auto slash = filePath.rfind('/');
    if (slash == std::string::npos || slash == 0)
        return;
    std::string folder = filePath.substr(0, slash);
    for (std::size_t pos = 1; pos <= folder.size(); ++pos) {
        if (pos == folder.size() || folder[pos] == '/') {
            std::string part = folder.substr(0, pos);
            if (!FileExists(part))
                ::mkdir(part.c_str(), 0700);
        }
    }
}

} // namespace

std::int32_t LeadingDecimal(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    std::int64_t value = 0;
    // Kept in 64 bits and stopped once it reaches the limit, so it cannot overflow: "99999999999"
    // gives INT32_MAX, and "-3000000000" stops at 2147483648 and is negated to INT32_MIN.
    const std::int64_t limit = negative ? -static_cast<std::int64_t>(INT32_MIN) : INT32_MAX;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value >= limit) {
            value = limit;
            break;
        }
    }
    return static_cast<std::int32_t>(negative ? -value : value);
}

Profile::Profile(std::string path) : m_path(std::move(path)) {
    try {
        m_lines = Parse(ReadFile(m_path));
    } catch (const CFileException& e) {
        // A missing file never gets here, since ReadFile returns empty text for it. m_lines stays
        // empty, and Save meets the same failure when it rereads the file. FileNone is recorded as
        // FileGeneric, so a failed read is never stored as FileNone.
        m_loadError = e.m_cause == FileNone ? FileGeneric : e.m_cause;
    }
}

int Profile::GetProfileInt(std::string_view section, std::string_view key, int defaultValue) const {
    std::string text = GetProfileString(section, key, "");
    // "Height=" gives the default, but "Height=abc" gives 0.
    if (text.empty())
        return defaultValue;
    return LeadingDecimal(text);
}

std::string Profile::GetProfileString(std::string_view section, std::string_view key,
                                      std::string_view defaultValue) const {
    std::size_t at = Find(m_lines, section, key);
    std::string_view value = defaultValue;
    if (at != std::string::npos) {
        value = std::string_view(m_lines[at].text).substr(m_lines[at].valueBegin);
        // What the old reading did to a hand-edited line: blanks around the
        // value go, then one pair of double quotes around what is left.
        while (!value.empty() && IsBlank(value.front()))
            value.remove_prefix(1);
        while (!value.empty() && IsBlank(value.back()))
            value.remove_suffix(1);
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
    }
    value = value.substr(0, value.find('\0'));
    return std::string(value.substr(0, MaxStringLength));
}

bool Profile::WriteProfileInt(std::string_view section, std::string_view key, int value) {
    return WriteProfileString(section, key, std::to_string(value));
}

bool Profile::WriteProfileString(std::string_view section, std::string_view key,
                                 std::string_view value) {
    if (!IsStorable(section, key, value))
        return false;
    Write write{std::string(section), std::string(key), std::string(value)};
    // Applied to m_lines at once so reads before Save see it. A later write of the same key, in
    // any letter case, replaces the queued value instead of queueing again; the queue keeps the
    // names as first spelt.
    Apply(m_lines, write);
    for (auto& pending : m_pending) {
        if (EqualsNoCase(pending.section, section) && EqualsNoCase(pending.key, key)) {
            pending.value = write.value;
            return true;
        }
    }
    m_pending.push_back(std::move(write));
    return true;
}

bool Profile::WriteProfileStringNow(std::string_view section, std::string_view key,
                                    std::string_view value) {
    if (!WriteProfileString(section, key, value))
        return false;
    Save();
    return true;
}

void Profile::Save() {
    if (m_pending.empty())
        return;
    // Start again from what is on disk now, so that only our own keys change.
    std::vector<Line> lines = Parse(ReadFile(m_path));
    for (const auto& write : m_pending)
        Apply(lines, write);
    std::string bytes = Serialize(lines);

    CreateParentFolders(m_path);
    AtomicFileWriter writer(m_path);
    writer.file().write(bytes.data(), bytes.size());
    writer.commit();

    // Reached only after commit; an exception before it leaves m_lines, m_pending and m_loadError
    // as they were, ready for a retry. Keys others wrote meanwhile become readable here.
    m_lines = std::move(lines);
    m_pending.clear();
    m_loadError = 0;
}

std::string Profile::ReadFile(const std::string& path) {
    CFile file;
    try {
        file.open(path, CFile::Read);
    } catch (const CFileException& e) {
        // Only FileNotFound reads as an empty profile; any other failure propagates, which is what
        // keeps Save from replacing a file it could not read.
        if (e.m_cause == FileNotFound)
            return {};
        throw;
    }
    std::string bytes;
    char buffer[16384];
    for (;;) {
        std::size_t got = file.read(buffer, sizeof buffer);
        bytes.append(buffer, got);
        if (got < sizeof buffer)
            break;
    }
    return bytes;
}

// Decides what a line is and where its name and value lie.
void Profile::Classify(Line& line) {
    std::string_view text = line.text;
    line.kind = Line::Other;
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    if (i == text.size() || text[i] == ';')
        return;
    if (text[i] == '[') {
        // The name runs to the first ']', or to the line end without one, trimmed of blanks; text
        // after ']' is ignored. "[a=b" is a section named "a=b", since '[' is checked before '='.
        std::size_t begin = i + 1;
        std::size_t end = text.find(']', begin);
        if (end == std::string_view::npos)
            end = text.size();
        while (begin < end && IsBlank(text[begin]))
            ++begin;
        while (end > begin && IsBlank(text[end - 1]))
            --end;
        line.kind = Line::Section;
        line.nameBegin = begin;
        line.nameEnd = end;
        return;
    }
    // Only the first '=' splits, so a value may hold more. A name empty once trimmed, as in " =x",
    // leaves the line Other; blanks after '=' stay in the text and are dropped on reading.
    std::size_t eq = text.find('=', i);
    if (eq == std::string_view::npos)
        return;
    std::size_t end = eq;
    while (end > i && IsBlank(text[end - 1]))
        --end;
    if (end == i)
        return;
    line.kind = Line::Key;
    line.nameBegin = i;
    line.nameEnd = end;
    line.valueBegin = eq + 1;
}

std::vector<Profile::Line> Profile::Parse(std::string_view bytes) {
    std::vector<Line> lines;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        Line line;
        // A CR just before the LF joins the line end. "a\r\nb\r" gives ("a", "\r\n") and ("b",
        // "\r"), which Serialize joins back to the same bytes.
        std::size_t nl = bytes.find('\n', pos);
        std::size_t end = nl == std::string_view::npos ? bytes.size() : nl;
        std::size_t textEnd = end;
        if (textEnd > pos && bytes[textEnd - 1] == '\r')
            --textEnd;
        line.text.assign(bytes.substr(pos, textEnd - pos));
        line.eol.assign(
            bytes.substr(textEnd, (nl == std::string_view::npos ? end : nl + 1) - textEnd));
        Classify(line);
        lines.push_back(std::move(line));
        pos = nl == std::string_view::npos ? bytes.size() : nl + 1;
    }
    return lines;
}

std::string Profile::Serialize(const std::vector<Line>& lines) {
    std::string out;
    for (const auto& line : lines) {
        out += line.text;
        out += line.eol;
    }
    return out;
}

std::size_t Profile::Find(const std::vector<Line>& lines, std::string_view section,
                          std::string_view key) {
    // Only the first section of that name is searched, up to the next section line; keys in a
    // later duplicate section, or above every section line, are never found.
    std::size_t i = 0;
    while (i < lines.size() &&
           !(lines[i].kind == Line::Section && EqualsNoCase(lines[i].name(), section)))
        ++i;
    for (++i; i < lines.size() && lines[i].kind != Line::Section; ++i)
        if (lines[i].kind == Line::Key && EqualsNoCase(lines[i].name(), key))
            return i;
    return std::string::npos;
}

void Profile::Apply(std::vector<Line>& lines, const Write& write) {
    std::size_t at = Find(lines, write.section, write.key);
    if (at != std::string::npos) {
        Line& line = lines[at];
        // Keeps the name and any blanks before '=', dropping the old value and the blanks after
        // '=': "Bell = 1" written with 0 becomes "Bell =0".
        line.text.resize(line.valueBegin);
        line.text += write.value;
        return;
    }

    // New lines follow the file's own line ends.
    std::string eol = "\n";
    // The first line with a line end decides: "\r\n" keeps CRLF, while "\n" or a lone "\r" give
    // "\n"; a file without any line end gets "\n".
    for (const auto& line : lines) {
        if (!line.eol.empty()) {
            eol = line.eol == "\r\n" ? "\r\n" : "\n";
            break;
        }
    }
    auto makeLine = [&](std::string text) {
        Line line;
        line.text = std::move(text);
        line.eol = eol;
        // Classified so the new line's name offsets are set and later Find calls see it.
        Classify(line);
        return line;
    };
    auto insertAt = [&](std::size_t pos, Line line) {
        // A last line without a line end gets one; a lone CR at the very end
        // gets its line feed, so no byte already there changes.
        if (pos > 0 && lines[pos - 1].eol.empty())
            lines[pos - 1].eol = eol;
        else if (pos > 0 && lines[pos - 1].eol == "\r")
            lines[pos - 1].eol = "\r\n";
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(pos), std::move(line));
    };
    Line keyLine = makeLine(write.key + "=" + write.value);

    std::size_t s = 0;
    while (s < lines.size() &&
           !(lines[s].kind == Line::Section && EqualsNoCase(lines[s].name(), write.section)))
        ++s;
    if (s == lines.size()) {
        insertAt(lines.size(), makeLine("[" + write.section + "]"));
        insertAt(lines.size(), std::move(keyLine));
        return;
    }
    // After the section's last non-blank line, so that blank lines keep
    // separating it from the next section.
    std::size_t pos = s + 1;
    // Comment lines count as non-blank, so a key goes after a trailing comment; in a section
    // holding only blank lines it goes right after the header.
    for (std::size_t i = s + 1; i < lines.size() && lines[i].kind != Line::Section; ++i) {
        bool blank = true;
        for (char c : lines[i].text)
            blank = blank && IsBlank(c);
        if (!blank)
            pos = i + 1;
    }
    insertAt(pos, std::move(keyLine));
}
