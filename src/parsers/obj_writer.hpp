#pragma once

#include "parsers/wavefront_records.hpp"

#include <ostream>

// The record printers of the OBJ and MTL writer (Obj_file::export_file, Obj_file::save_mtl).
namespace Loader {
namespace In {

/// "f " and the three corners (k, k/t/, k//n or k/t/n, numbers from 1), each followed by a
/// blank, then a newline and a flush.
std::ostream& operator<<(std::ostream& out, const Face& f);

/// The MTL statements of one material, one per line; maps only when named.
std::ostream& operator<<(std::ostream& out, const Material& m);

} // namespace In
} // namespace Loader
