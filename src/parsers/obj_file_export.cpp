// Writing OBJ files comes with the OBJ/MTL writer; until then nothing is written.

#include "parsers/obj_file.hpp"

namespace Loader {

bool Obj_file::export_file(const std::string& path)
{
    update_paths(path);
    return false;
}

} // namespace Loader
