// Fuzzes the OBJ reader with its MTL reader, and the import check behind them.
// The input is an OBJ file; whatever follows its first line "#MTL" is its library
// "m.mtl" (Fuzz_scratch::write_obj_with_library).

#include "parsers/abs_mesh.hpp"
#include "parsers/import_check.hpp"
#include "parsers/obj_file.hpp"

#include "fuzz_scratch.hpp"

#include <cassert>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Fuzz_scratch::silence_output();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Loader::Obj_file obj(Fuzz_scratch::write_obj_with_library(data, size));
    Loader::Abs_mesh mesh;
    obj.get_mesh(mesh);
    if (Loader::check_import(mesh)) assert(Loader::is_buildable(mesh));
    return 0;
}
