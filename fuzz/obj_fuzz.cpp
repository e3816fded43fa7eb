// Fuzzes the OBJ reader with its MTL reader, and the import check behind them.
// The input is an OBJ file; whatever follows its first line "#MTL" is written as
// the library "m.mtl" beside it, which the OBJ part may name with mtllib.

#include "parsers/abs_mesh.hpp"
#include "parsers/import_check.hpp"
#include "parsers/obj_file.hpp"

#include "fuzz_scratch.hpp"

#include <cassert>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Fuzz_scratch::silence_output();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::string marker = "\n#MTL\n";
    std::size_t split = input.find(marker);
    std::size_t obj_size = split == std::string::npos ? input.size() : split + 1;
    const std::string obj_path = Fuzz_scratch::write("m.obj", input.data(), obj_size);
    if (split != std::string::npos)
        Fuzz_scratch::write("m.mtl", input.data() + split + marker.size(),
                            input.size() - split - marker.size());
    else
        std::remove((Fuzz_scratch::dir() + "m.mtl").c_str());

    Loader::Obj_file obj(obj_path);
    Loader::Abs_mesh mesh;
    obj.get_mesh(mesh);
    if (Loader::check_import(mesh)) assert(Loader::is_buildable(mesh));
    return 0;
}
