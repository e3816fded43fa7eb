#pragma once

// The whole content of a file as one block of read-only text. A regular file of known size is
// mapped: its pages come straight from the page cache, where reading it into a fresh buffer
// would copy every byte and fault in as many new pages (on this machine's virtual memory, some
// hundred milliseconds for 200 MB, against well under one for the mapping). Anything else
// (files in /proc report no size, file systems that can't map) is read.
//
// Another program may write to the file or cut it short while it is read. A mapping read past
// the file's new end would raise SIGBUS: the mapping is watched (Bus_error_watch), so such
// pages read as zeros instead, and changed() tells the reader to drop what it read.

#include "parsers/bus_error_watch.hpp"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace Loader {

class Input_file;

class File_contents
{
public:
    File_contents() = default;
    ~File_contents();
    File_contents(const File_contents&) = delete;
    File_contents& operator=(const File_contents&) = delete;

    /// Replaces the contents by those of 'file' (read from its current offset when it has to
    /// be read). False, with empty contents, when the file is closed or can't be read.
    bool load(Input_file& file);
    /// Opens 'path' through Input_file (regular files only) and loads it.
    bool load(const std::string& path);

    std::string_view text() const
    {
        return _map ? std::string_view(_map, _map_size) : std::string_view(_read);
    }

    /// The file may differ from text() since it was loaded: it was cut short under the mapping
    /// (text() then holds zeros there), read short or long, or its size or modification time
    /// is no longer what it was. A reader asks once it has read the text, and keeps nothing
    /// when true. False when nothing is loaded.
    bool changed() const;

    /// Called with the file's path after every load, before anything reads the text (null:
    /// nothing). The tests change a file at that point.
    using Loaded_hook = void (*)(const std::string& path);
    static void set_loaded_hook(Loaded_hook hook);

private:
    void clear();

    const char* _map = nullptr;
    std::size_t _map_size = 0;
    std::unique_ptr<Bus_error_watch> _watch;
    std::string _read;
    /// A descriptor of the loaded file, to look at it again (-1: nothing loaded).
    int _fd = -1;
    std::uint64_t _size = 0;
    std::int64_t _mtime_sec = 0, _mtime_nsec = 0;
};

/// The line (with its line end) a reader writes to the standard error stream for a file that
/// changed while it was read.
std::string changed_while_read_message(const std::string& path);

} // namespace Loader
