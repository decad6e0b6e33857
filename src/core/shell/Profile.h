#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The application profile: an INI text file of "[section]" lines followed by
// "key=value" lines.
//
// Reading follows the old private-profile calls: section and key names
// compare without regard to ASCII case, the first matching section and the
// first matching key in it win, integers are read by the rules of atoi, and
// strings come back at most MaxStringLength characters long. A key's name is
// trimmed of surrounding blanks; its value is what follows the first '=' up
// to the line end (a CR before the line feed belongs to the line end), read
// without the blanks around it and without one pair of double quotes around
// the rest, so that `FaceName = "Courier New"` gives Courier New. Writing
// stores a value as given.
//
// Writes change the copy in memory and are remembered until Save(). Save()
// reads the file again, applies the remembered writes to it and replaces the
// file atomically, so keys written meanwhile by another copy of the program
// or by hand survive, as they did when every old write went to the file at
// once. Lines the program does not know (other sections, other keys, comments,
// blank lines, junk) are written back byte for byte, each with the line end
// it had.
//
// Damaged input never fails the parse: lines that are neither a section nor a
// key are kept as they are and otherwise ignored.
class Profile {
public:
    // The old calls read strings into a buffer of 4096 characters, the
    // terminating NUL included. Binary data such as the bar layout has to be
    // stored as one line of text (base64, say) no longer than this.
    static constexpr std::size_t MaxStringLength = 4095;

    // Reads the file if it exists. A missing file is an empty profile. A file
    // that exists but cannot be read also reads as empty, but is then never
    // overwritten: Save() throws instead (see loadError()).
    explicit Profile(std::string path);

    const std::string& path() const { return m_path; }
    // 0, or the file error cause that kept the existing file from being read.
    int loadError() const { return m_loadError; }

    // The key's value read by the rules of atoi (leading white space, an
    // optional sign, decimal digits; anything after them is ignored; no
    // digits give 0; out-of-range values stop at the int limits). A key that
    // is absent or has an empty value gives defaultValue.
    int GetProfileInt(std::string_view section, std::string_view key, int defaultValue) const;
    // The key's value, or defaultValue when the key is absent; either is cut
    // at a NUL byte and after MaxStringLength characters.
    std::string GetProfileString(std::string_view section, std::string_view key,
                                 std::string_view defaultValue) const;

    // Set a key in memory, adding the section and the key when missing; the
    // file changes at the next Save(). Returns false and changes nothing when
    // the text cannot be stored as one line: a section that holds ']' or has
    // blanks at its ends, a key that is empty, holds '=', starts with '[' or
    // ';' or has blanks at its ends, or any of the three holding a line break
    // or NUL.
    bool WriteProfileInt(std::string_view section, std::string_view key, int value);
    bool WriteProfileString(std::string_view section, std::string_view key, std::string_view value);

    // Write and save at once, for the few settings that must reach the file
    // before the program ends. Throws CFileException like Save(); the value
    // then stays pending for the next Save().
    bool WriteProfileStringNow(std::string_view section, std::string_view key,
                               std::string_view value);

    // True while writes wait for Save().
    bool hasPendingWrites() const { return !m_pending.empty(); }

    // Writes the pending changes to the file, creating its folder when
    // missing. Does nothing when nothing is pending. Throws CFileException
    // when the file cannot be read or written; the file on disk is then as it
    // was, and the writes stay pending so that a later Save() can retry.
    void Save();

private:
    struct Line {
        enum Kind { Other, Section, Key };
        Kind kind = Other;
        std::string text; // the line without its line end
        std::string eol;  // "\n", "\r\n", "\r" or "" for a last line without one
        std::size_t nameBegin = 0, nameEnd = 0; // section or key name within text
        std::size_t valueBegin = 0;             // first value byte, for keys
        std::string_view name() const {
            return std::string_view(text).substr(nameBegin, nameEnd - nameBegin);
        }
    };
    struct Write {
        std::string section, key, value;
    };

    static void Classify(Line& line);
    static std::vector<Line> Parse(std::string_view bytes);
    static std::string Serialize(const std::vector<Line>& lines);
    static void Apply(std::vector<Line>& lines, const Write& write);
    // Index of the key's line, or npos.
    static std::size_t Find(const std::vector<Line>& lines, std::string_view section,
                            std::string_view key);
    // Reads the whole file; an empty result for a missing file. Throws
    // CFileException for any other failure.
    static std::string ReadFile(const std::string& path);

    std::string m_path;
    int m_loadError = 0;
    std::vector<Line> m_lines;
    std::vector<Write> m_pending;
};

// Reads the leading decimal number of a text by the rules of atol with a
// 32-bit long: leading white space, an optional sign, digits; no digits give
// 0, and values past the 32-bit range stop at its limits.
std::int32_t LeadingDecimal(std::string_view text);
