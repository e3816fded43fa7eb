#pragma once

#include <string>

namespace Loader {

class Base_loader;

/// A new loader for 'path' chosen by its lower-cased extension (".obj", ".off"),
/// which has already imported the file, or null for any other extension. The
/// caller owns the result; a file that can't be read gives a loader with empty
/// records all the same.
Base_loader* make_loader(const std::string& path);

} // namespace Loader
