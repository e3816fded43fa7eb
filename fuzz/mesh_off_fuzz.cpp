// Feeds arbitrary bytes to the OFF reading of the mesh file constructor through a scratch file.
#include "meshes/mesh_off_reader.hpp"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

std::string g_path;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    char path[] = "/tmp/qv_mesh_off_fuzz_XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) std::abort();
    close(fd);
    g_path = path;
    // The reader notes every large face; keep the fuzzer's log readable.
    if (!std::freopen("/dev/null", "w", stdout)) std::abort();
    std::atexit([] { std::remove(g_path.c_str()); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::FILE* f = std::fopen(g_path.c_str(), "wb");
    if (!f) std::abort();
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
    Mesh_off_reader::Off_data d;
    if (Mesh_off_reader::read(g_path.c_str(), d) != Mesh_off_reader::EStatus::OK) return 0;
    // What a built mesh relies on: sizes that agree and indices inside the vertices.
    if (d.nb_vert <= 0 || d.vert.size() != 3 * size_t(d.nb_vert) ||
        d.is_connected.size() != size_t(d.nb_vert) || d.tri.size() % 3 || d.quad.size() % 4)
        std::abort();
    for (int i : d.tri)
        if (i < 0 || i >= d.nb_vert || !d.is_connected[i]) std::abort();
    for (int i : d.quad)
        if (i < 0 || i >= d.nb_vert || !d.is_connected[i]) std::abort();
    return 0;
}
