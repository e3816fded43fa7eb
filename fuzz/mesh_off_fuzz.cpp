// Feeds arbitrary bytes to the OFF reading of the mesh file constructor through a scratch file.
#include "meshes/mesh_off_reader.hpp"

#include "fuzz_scratch.hpp"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Fuzz_scratch::silence_output();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = Fuzz_scratch::write("m.off", data, size);
    Mesh_off_reader::Off_data d;
    if (Mesh_off_reader::read(path.c_str(), d) != Mesh_off_reader::EStatus::OK) return 0;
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
