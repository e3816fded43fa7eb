// Fuzzes the OBJ reader with its MTL reader, and the import check behind them.
// The input is an OBJ file; whatever follows its first line "#MTL" is written as
// the library "m.mtl" beside it, which the OBJ part may name with mtllib.

#include "parsers/abs_mesh.hpp"
#include "parsers/import_check.hpp"
#include "parsers/obj_file.hpp"

#include <cassert>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>

namespace {

std::string g_dir;
std::ostringstream g_sink;

void write_file(const std::string& path, const char* data, std::size_t size)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    assert(f);
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
}

void remove_scratch()
{
    std::remove((g_dir + "m.obj").c_str());
    std::remove((g_dir + "m.mtl").c_str());
    std::remove(g_dir.c_str());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    char tmpl[] = "/tmp/qv_obj_fuzz_XXXXXX";
    char* dir = mkdtemp(tmpl);
    assert(dir);
    g_dir = std::string(dir) + "/";
    std::atexit(remove_scratch);
    // The readers' warnings would drown the fuzzer's own output and slow it down.
    std::cerr.rdbuf(g_sink.rdbuf());
    std::cout.rdbuf(g_sink.rdbuf());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::string marker = "\n#MTL\n";
    std::size_t split = input.find(marker);
    std::size_t obj_size = split == std::string::npos ? input.size() : split + 1;
    write_file(g_dir + "m.obj", input.data(), obj_size);
    if (split != std::string::npos)
        write_file(g_dir + "m.mtl", input.data() + split + marker.size(),
                   input.size() - split - marker.size());
    else
        std::remove((g_dir + "m.mtl").c_str());

    Loader::Obj_file obj(g_dir + "m.obj");
    Loader::Abs_mesh mesh;
    obj.get_mesh(mesh);
    if (Loader::check_import(mesh)) assert(Loader::is_buildable(mesh));
    g_sink.str(std::string());
    return 0;
}
