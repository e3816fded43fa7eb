// Fuzzes the OFF reader and the import check behind it.

#include "parsers/abs_mesh.hpp"
#include "parsers/import_check.hpp"
#include "parsers/off_file.hpp"

#include <cassert>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>

namespace {

std::string g_path;
std::ostringstream g_sink;

void remove_scratch()
{
    std::remove(g_path.c_str());
    std::remove(g_path.substr(0, g_path.size() - 6).c_str());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    char tmpl[] = "/tmp/qv_off_fuzz_XXXXXX";
    char* dir = mkdtemp(tmpl);
    assert(dir);
    g_path = std::string(dir) + "/m.off";
    std::atexit(remove_scratch);
    // The reader's errors would drown the fuzzer's own output and slow it down.
    std::cerr.rdbuf(g_sink.rdbuf());
    std::cout.rdbuf(g_sink.rdbuf());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::FILE* f = std::fopen(g_path.c_str(), "wb");
    assert(f);
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);

    Loader::Off_file off(g_path);
    const Loader::Abs_mesh& m = off._mesh;
    // A successful import holds what its counts announced, ready for the build.
    assert(m._triangles.size() == m._raw_tris.size() + 2 * m._raw_quads.size());
    Loader::Abs_mesh copy = m;
    if (Loader::check_import(copy)) assert(Loader::is_buildable(copy));
    g_sink.str(std::string());
    return 0;
}
