#pragma once

// What every fuzz target needs around a reader that takes a path: a scratch
// folder for the run (removed at exit) to write each input into, and quiet
// output, since the readers report every file they read.

#include <QtGlobal>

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

/// Writes an OBJ input as "m.obj": whatever follows its first line "#MTL" becomes
/// the library "m.mtl" beside it, which the OBJ part may name with mtllib (without that
/// line there is no library). Returns the OBJ's path.
inline std::string write_obj_with_library(const void* data, std::size_t size)
{
    const std::string input(static_cast<const char*>(data), size);
    const std::string marker = "\n#MTL\n";
    const std::size_t split = input.find(marker);
    const std::size_t obj_size = split == std::string::npos ? input.size() : split + 1;
    const std::string obj_path = write("m.obj", input.data(), obj_size);
    if (split != std::string::npos)
        write("m.mtl", input.data() + split + marker.size(), input.size() - split - marker.size());
    else
        std::remove((dir() + "m.mtl").c_str());
    return obj_path;
}

/// Sends what the readers print to nowhere, through whichever stream they print: the C
/// streams (printf, fprintf(stderr, ...)), the C++ streams and Qt's messages (image readers).
/// The fuzzer's log and the sanitizers' reports stay on the error descriptor, which is not
/// touched: libFuzzer writes through the C stream that `stderr` named when it started, so the
/// variable is pointed at another stream instead of reopening that one.
inline void silence_output()
{
    if (!std::freopen("/dev/null", "w", stdout)) std::abort();
    static std::FILE* const null_stream = std::fopen("/dev/null", "w");
    if (!null_stream) std::abort();
    stderr = null_stream;
    static std::ofstream sink("/dev/null");
    std::cout.rdbuf(sink.rdbuf());
    std::cerr.rdbuf(sink.rdbuf());
    std::clog.rdbuf(sink.rdbuf());
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
}

} // namespace Fuzz_scratch
