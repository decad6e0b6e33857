#pragma once

#include <string>
#include <vector>

// The sound files of one import. Each record is written under a temporary
// name in the sounds folder, and the files are put in place only by Commit,
// once the whole pack has been read: a cancelled or failed import leaves the
// folder as it was. Commit never replaces a sound the player already has: a
// file of the record's name with the same bytes is used as it is, one with
// other bytes keeps its name and the pack's copy takes a free one
// ("ding (2).wav"). The folder is opened at the first record and never left:
// a symbolic link of a record's name is left alone, never written through.
class SoundExtraction {
public:
    // A record whose file went in under a name other than its own.
    struct Renamed {
        std::string name;
        std::string placedAs;
        bool operator==(const Renamed&) const = default;
    };

    explicit SoundExtraction(std::string directory);
    // Removes every file that was not put in place.
    ~SoundExtraction();
    SoundExtraction(const SoundExtraction&) = delete;
    SoundExtraction& operator=(const SoundExtraction&) = delete;

    const std::string& directory() const { return m_directory; }
    // The file a record of that name becomes, for messages.
    std::string PathOf(const std::string& name) const { return m_directory + "/" + name; }

    // Creates the temporary file for a record of that name and returns its
    // descriptor; a file of the same name read before is dropped, as the
    // later one would replace it. Throws CFileException.
    int Begin(const std::string& name);
    // Puts every file read in place, in the order read, and returns those
    // that took another name. Throws CFileException; the files not yet put
    // in place are then removed.
    std::vector<Renamed> Commit();
    // The name the record of that name went in under after Commit (its own
    // unless renamed).
    std::string PlacedName(const std::string& name) const;

    // "ding.wav", 2 -> "ding (2).wav"; a name without an extension, or
    // whose only dot starts it, gets the number at its end.
    static std::string NumberedName(const std::string& name, int n);

private:
    int dirFd();
    // Puts one staged file in place under its name or a free one; the name
    // it went in under.
    std::string place(const std::string& temp, const std::string& name);
    bool sameBytes(const std::string& temp, const std::string& existing);
    bool takenByAnother(const std::string& candidate, const std::string& name) const;

    struct Staged {
        std::string temp;
        std::string name;
    };
    std::string m_directory;
    int m_dirFd = -1;
    std::vector<Staged> m_staged;
    std::vector<std::string> m_names; // of every record, for free names
    std::vector<Renamed> m_placed;
};
