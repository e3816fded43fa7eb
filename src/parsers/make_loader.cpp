#include "parsers/make_loader.hpp"

#include "parsers/obj_file.hpp"
#include "parsers/off_file.hpp"

#include <cctype>

namespace Loader {

Base_loader* make_loader(const std::string& path)
{
    // From the last '.' of the whole path, so a dot in a directory name gives an
    // extension holding a '/', which matches nothing.
    std::size_t dot = path.find_last_of('.');
    std::string ext = dot == std::string::npos ? std::string() : path.substr(dot);
    for (char& c : ext)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    if (ext == ".obj") return new Obj_file(path);
    if (ext == ".off") return new Off_file(path);
    return nullptr;
}

} // namespace Loader
