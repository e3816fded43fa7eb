// Fuzzes the OBJ reader with its MTL reader, and the import check behind them.
// The input is an OBJ file; whatever follows its first line "#MTL" is its library
// "m.mtl" (Fuzz_scratch::write_obj_with_library). Every input is read in one piece and cut
// into chunks parsed side by side, which must give the same records and messages.

#include "parsers/abs_mesh.hpp"
#include "parsers/import_check.hpp"
#include "parsers/obj_file.hpp"

#include "../tests/support/obj_records_text.hpp"
#include "fuzz_scratch.hpp"

#include <cassert>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <sstream>

namespace {

struct Import
{
    bool ok;
    std::string records, messages;
};

Import import_in_chunks(const std::string& path, int nb_chunks, Loader::Obj_file& obj)
{
    std::ostringstream messages;
    std::streambuf* const quiet = std::cerr.rdbuf(messages.rdbuf());
    obj.set_nb_chunks(nb_chunks);
    Import r;
    r.ok = obj.import_file(path);
    std::cerr.rdbuf(quiet);
    r.records = obj_records_text(obj);
    r.messages = messages.str();
    return r;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Fuzz_scratch::silence_output();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = Fuzz_scratch::write_obj_with_library(data, size);
    Loader::Obj_file obj;
    const Import one = import_in_chunks(path, 1, obj);
    Loader::Abs_mesh mesh;
    obj.get_mesh(mesh);
    if (Loader::check_import(mesh)) assert(Loader::is_buildable(mesh));

    // A few lines to a chunk, or less than one.
    Loader::Obj_file chunked;
    const Import many = import_in_chunks(path, 2 + int(size % 23), chunked);
    if (many.ok != one.ok || many.records != one.records || many.messages != one.messages)
        std::abort();
    return 0;
}
