#pragma once

// What every fuzz target needs around a reader that takes a path: a scratch
// folder for the run (removed at exit) to write each input into, and quiet
// standard streams, since the readers report every file they read.

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

namespace Fuzz_scratch {

namespace detail {

inline std::string make_dir()
{
    std::string tmpl = (std::filesystem::temp_directory_path() / "qv_fuzz_XXXXXX").string();
    if (!mkdtemp(tmpl.data())) std::abort();
    return tmpl + "/";
}

} // namespace detail

/// The run's folder, ending with '/'.
inline const std::string& dir()
{
    static const std::string d = detail::make_dir();
    // Registered after d is built, so it runs before d goes.
    static const bool removed_at_exit = (std::atexit([] {
                                             std::error_code ec;
                                             std::filesystem::remove_all(dir(), ec);
                                         }),
                                         true);
    (void)removed_at_exit;
    return d;
}

/// Writes the bytes to dir() + name, byte for byte, and returns that path.
inline std::string write(const std::string& name, const void* data, std::size_t size)
{
    const std::string path = dir() + name;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
    return path;
}

/// Sends what the readers print to nowhere (the fuzzer's own log stays on the error descriptor).
inline void silence_output()
{
    if (!std::freopen("/dev/null", "w", stdout)) std::abort();
    static std::ofstream sink("/dev/null");
    std::cout.rdbuf(sink.rdbuf());
    std::cerr.rdbuf(sink.rdbuf());
}

} // namespace Fuzz_scratch
