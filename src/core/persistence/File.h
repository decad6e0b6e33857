#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// A thin layer over POSIX file descriptors that reports failures as
// CFileException with the stored causes. Not copyable; closes on destruction.
class CFile {
public:
    enum Mode { Read, CreateWrite, ReadWrite, AppendWrite };

    CFile() = default;
    CFile(const std::string& path, Mode mode) { open(path, mode); }
    ~CFile();
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;
    CFile(CFile&& other) noexcept;
    CFile& operator=(CFile&& other) noexcept;

    void open(const std::string& path, Mode mode);
    // Takes over a descriptor opened elsewhere (for flags open() does not
    // offer); path is kept for error reports.
    void attach(int fd, std::string path);
    bool isOpen() const { return m_fd >= 0; }
    // Reads up to n bytes; fewer only at the end of the file.
    std::size_t read(void* buffer, std::size_t n);
    // Writes all n bytes or throws.
    void write(const void* data, std::size_t n);
    void flushToDisk();
    std::uint64_t size() const;
    void close();
    const std::string& path() const { return m_path; }
    int fd() const { return m_fd; }

private:
    int m_fd = -1;
    std::string m_path;
};

bool FileExists(const std::string& path);

// Writes a whole new file beside the target and only then puts it in the
// target's place, so a failure at any point leaves the old file as it was.
class AtomicFileWriter {
public:
    explicit AtomicFileWriter(const std::string& targetPath);
    ~AtomicFileWriter(); // removes the temporary file unless committed
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    CFile& file() { return m_file; }
    // Flushes the new file to disk and closes it; the target is untouched.
    void finishWriting();
    // Finishes writing if that is still to do, then renames over the target.
    void commit();

    // Test seam: called before each step ("write", "fsync", "rename") so that a
    // test can make any of them fail.
    static void (*s_faultHook)(const char* step);

private:
    std::string m_target;
    std::string m_tempPath;
    CFile m_file;
    bool m_committed = false;
};
