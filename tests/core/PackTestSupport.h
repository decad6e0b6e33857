/*
 * Shared helpers for pack tests. They read and write files and set timestamps, and they hand-build
 * pack bytes. The PackFolders fixture makes a fresh temporary tree for each test and can snapshot
 * everything outside its sounds folder. TriggerSets and SetNames build and read trigger set lists.
 * FakePackDialogs answers each dialog from its fields and logs what was asked. A hand-made pack is
 * PackHead followed by one Record per file, each written through CArchive into a StringSink.
 */
#pragma once

#include "FakeUserInterface.h"

#include "model/SetList.h"
#include "model/Trigger.h"
#include "persistence/Archive.h"
#include "persistence/PackDialogs.h"
#include "persistence/SoundRecord.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace fs = std::filesystem;

// Binary mode with trunc writes the bytes exactly as given and replaces any earlier contents.
inline void WriteTextFile(const std::string& path, const std::string& contents) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << contents;
}

inline std::string ReadTextFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Times are whole seconds with zero nanoseconds; flags of 0 make utimensat follow a symlink to its
// target.
inline void SetFileTimes(const std::string& path, long accessed, long modified) {
    struct timespec times[2] = {{accessed, 0}, {modified, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

inline long ModifiedTime(const std::string& path) {
    // Zero-initialised before stat fills it in.
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_mtime;
}

// A fixed pattern: byte i is seed + 7i + i/256, wrapped to a char. Byte 0 is seed, byte 1 is seed
// + 7, and byte 256 is seed + 1, so each block of 256 bytes differs from the one before.
inline std::string FileWithBytes(std::size_t n, char seed = 0) {
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i)
        s[i] = static_cast<char>(seed + i * 7 + (i >> 8));
    return s;
}

// A folder tree under /tmp for one test: the sounds folder sits two levels
// down, so a stored name that climbed out of it would land inside root,
// where the snapshot sees it.
class PackFolders : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the XXXXXX in templ's own buffer, so templ holds the new folder's name
        // afterwards.
        std::string templ = (fs::temp_directory_path() / "tarnpack.XXXXXX").string();
        ASSERT_NE(::mkdtemp(templ.data()), nullptr);
        root = templ;
        sounds = root + "/a/b/Sounds";
        source = root + "/source";
        outside = root + "/outside";
        fs::create_directories(sounds);
        fs::create_directories(source);
        fs::create_directories(outside);
    }
    // Removes the whole tree, including anything a test wrote outside the sounds folder.
    void TearDown() override { fs::remove_all(root); }

    // Every entry under root except those inside the sounds folder, with the
    // contents of the regular files.
    std::map<std::string, std::string> Outside() const {
        std::map<std::string, std::string> seen;
        for (auto it = fs::recursive_directory_iterator(root); it != fs::end(it); ++it) {
            std::string p = it->path().string();
            // A prefix test: rfind starting at position 0 only matches at the start, which skips
            // the sounds folder and everything below it.
            if (p.rfind(sounds, 0) == 0)
                continue;
            // Checked before is_regular_file, which follows links; a link is recorded by its
            // target, not by what it points to.
            if (it->is_symlink())
                seen[p] = "link -> " + fs::read_symlink(it->path()).string();
            else if (it->is_regular_file())
                seen[p] = ReadTextFile(p);
            else
                seen[p] = "<dir>";
        }
        return seen;
    }

    std::vector<std::string> SoundsFolder() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(sounds))
            names.push_back(e.path().filename().string());
        // Sorted so that comparisons do not depend on the order the directory lists its entries.
        std::sort(names.begin(), names.end());
        return names;
    }

    // Writes the file into the source folder and returns its full path.
    std::string SourceFile(const std::string& name, const std::string& contents) {
        std::string p = source + "/" + name;
        WriteTextFile(p, contents);
        return p;
    }

    std::string root, sounds, source, outside;
    FakeUserInterface ui;
};

// A document's list of trigger sets holding "Default" and whatever is added.
inline CSetList TriggerSets(std::initializer_list<const char*> names = {"Default"}) {
    // Each name is added in order through MakeSet; with no argument the list holds only "Default".
    CSetList list(CTriggerArray::classCTriggerArray);
    for (const char* n : names)
        list.Add(list.MakeSet(n));
    return list;
}

inline std::vector<std::string> SetNames(const CSetList& list) {
    std::vector<std::string> names;
    for (int i = 0; i < list.GetCount(); ++i)
        names.push_back(list.GetAt(i)->GetName());
    return names;
}

// Answers the pack dialogs from its fields and records what was asked.
class FakePackDialogs : public PackDialogs {
public:
    // Each override appends a line to asked and returns the matching field. chooseSet logs its
    // caption and preselected index. The optionals stay empty until a test sets them, and
    // introductionOk and overwrite start as true.
    bool showIntroduction(const PackIntroduction&) override {
        asked.push_back("introduction");
        return introductionOk;
    }
    std::optional<std::string> chooseSet(std::string_view caption, const CSetList&,
                                         int preselected) override {
        asked.push_back("set: " + std::string(caption) + " " + std::to_string(preselected));
        return set;
    }
    std::optional<std::string> chooseSaveFile(const PackFileRequest&) override {
        asked.push_back("save");
        return saveFile;
    }
    std::optional<std::string> chooseOpenFile(const PackFileRequest&) override {
        asked.push_back("open");
        return openFile;
    }
    bool confirmOverwrite(const std::string& path) override {
        asked.push_back("exists: " + path);
        return overwrite;
    }

    bool introductionOk = true;
    std::optional<std::string> set;
    std::optional<std::string> saveFile;
    std::optional<std::string> openFile;
    bool overwrite = true;
    std::vector<std::string> asked;
};

// Hand-made pack pieces, for packs no exporter would write.
inline std::string ArchiveString(const std::string& s) {
    // The bytes WriteString puts into the archive, returned as a string so they can be joined with
    // other pieces.
    StringSink sink;
    CArchive ar(sink);
    ar.WriteString(s);
    return sink.data();
}

inline std::string Word(unsigned w) {
    // Two bytes with the low one first: 0x0102 gives "\x02\x01", and bits above 16 are dropped.
    return std::string{static_cast<char>(w & 0xFF), static_cast<char>((w >> 8) & 0xFF)};
}

inline std::string StatusBlock(std::int32_t size, std::int32_t modified = 0) {
    // Created, accessed and modified all take the same value; Encode writes kSize bytes, which are
    // returned unchanged.
    FileStatusBlock b;
    b.size = size;
    b.modified = modified;
    b.created = modified;
    b.accessed = modified;
    std::uint8_t raw[FileStatusBlock::kSize];
    b.Encode(raw);
    return std::string(reinterpret_cast<char*>(raw), sizeof raw);
}

inline std::string Record(const std::string& name, const std::string& contents) {
    // The name, a status block carrying the size of contents, then the contents themselves.
    return ArchiveString(name) + StatusBlock(static_cast<std::int32_t>(contents.size())) + contents;
}

// Version 1, a set of that name with one trigger playing sound, and the
// record count; records follow.
inline std::string PackHead(const std::string& setName, const std::string& sound, unsigned records,
                            unsigned version = 1) {
    // Writes a version word, then the serialised set, then a record count word; the caller appends
    // that many records.
    CTriggerArray set(setName);
    set.Add(std::make_unique<CTrigger>("dragon", "flee", sound));
    StringSink sink;
    CArchive ar(sink);
    ar.WriteWord(static_cast<std::uint16_t>(version));
    set.Serialize(ar);
    ar.WriteWord(static_cast<std::uint16_t>(records));
    return sink.data();
}
