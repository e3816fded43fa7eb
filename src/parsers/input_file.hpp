#pragma once

// Opening of every file a reader takes from a user or from another file (a mesh, its
// material libraries, their textures, images, weights): regular files only, and never
// blocking. A device such as /dev/zero never ends, a FIFO waits for a writer and a folder has
// no content, so they are refused like a missing file.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>

namespace Loader {

struct Stdio_closer
{
    void operator()(std::FILE* f) const { std::fclose(f); }
};
/// A C stream that closes itself.
using Stdio_file = std::unique_ptr<std::FILE, Stdio_closer>;

class Input_file
{
public:
    /// Device and inode: the same file however its path is spelt.
    using Id = std::pair<std::uint64_t, std::uint64_t>;

    /// Opens 'path' for reading when it names a regular file (following links); anything else
    /// is left closed without being opened, and the open itself can't wait on a FIFO that
    /// replaced the file meanwhile.
    explicit Input_file(const std::string& path);
    ~Input_file();
    Input_file(const Input_file&) = delete;
    Input_file& operator=(const Input_file&) = delete;

    bool is_open() const { return _fd >= 0; }
    /// The open descriptor (-1 when closed); this object keeps it.
    int fd() const { return _fd; }
    /// Size in bytes when opened.
    std::uint64_t size() const { return _size; }
    Id id() const { return _id; }
    /// The path it was opened with.
    const std::string& path() const { return _path; }

    /// Reads the rest of the file into 'out' (replacing it); false, with 'out' empty, when the
    /// file is closed or a read fails.
    bool read_all(std::string& out);
    /// Hands the descriptor to a C stream for binary reading, which owns it from then on;
    /// this object is closed afterwards. Null when closed.
    Stdio_file release_to_stdio();

private:
    void close();

    std::string _path;
    int _fd = -1;
    std::uint64_t _size = 0;
    Id _id{0, 0};
};

/// Reads a whole file into 'out' (replacing its content) through Input_file: false when the
/// file is refused or a read fails. Readers parse the bytes in memory: far faster than
/// formatted stream input, and every read is checked.
bool read_whole_file(const std::string& path, std::string& out);

} // namespace Loader
