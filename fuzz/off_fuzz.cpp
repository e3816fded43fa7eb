// Fuzzes the OFF reader and the import check behind it.

#include "parsers/abs_mesh.hpp"
#include "parsers/import_check.hpp"
#include "parsers/off_file.hpp"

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
    Loader::Off_file off(Fuzz_scratch::write("m.off", data, size));
    const Loader::Abs_mesh& m = off._mesh;
    // A successful import holds what its counts announced, ready for the build.
    assert(m._triangles.size() == m._raw_tris.size() + 2 * m._raw_quads.size());
    Loader::Abs_mesh copy = m;
    if (Loader::check_import(copy)) assert(Loader::is_buildable(copy));
    return 0;
}
