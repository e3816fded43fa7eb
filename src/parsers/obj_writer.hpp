#pragma once

#include "parsers/wavefront_records.hpp"

#include <ostream>

// The record printers of the OBJ and MTL writer (Obj_file::export_file, Obj_file::save_mtl).
namespace Loader {

/// "f " and the three corners (k, k/t/, k//n or k/t/n, numbers from 1), each followed by a
/// blank, then a newline and a flush. (An OBJ face is the abstract mesh's triangle record, so
/// the printer lives beside that.)
std::ostream& operator<<(std::ostream& out, const In::Face& f);

namespace In {

/// The MTL statements of one material, one per line; maps only when named.
std::ostream& operator<<(std::ostream& out, const Material& m);

} // namespace In
} // namespace Loader
