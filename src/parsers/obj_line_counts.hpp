#pragma once

// What the lines of a piece of an OBJ file make, told by their first letters: "v", "vt" and
// "vn" lines one element each, "f" and "fo" lines one triangle per corner past the second.
// It sizes the slots the chunks of a parallel parse write into; exact for the usual file,
// where every statement starts a line and reads well, and only an estimate otherwise.

#include <cstddef>

namespace Loader {

struct Obj_line_counts
{
    std::size_t v = 0, vt = 0, vn = 0, faces = 0;

    void add(const Obj_line_counts& o)
    {
        v += o.v;
        vt += o.vt;
        vn += o.vn;
        faces += o.faces;
    }
    bool operator==(const Obj_line_counts& o) const
    {
        return v == o.v && vt == o.vt && vn == o.vn && faces == o.faces;
    }
};

/// Counts the lines that start in [begin, range_end), 'begin' being a line start of the text
/// that ends at text_end (the last line counted may run past range_end).
Obj_line_counts count_obj_lines(const char* begin, const char* range_end, const char* text_end);

/// The same, a byte at a time: what count_obj_lines must give.
Obj_line_counts count_obj_lines_by_byte(const char* begin, const char* range_end,
                                        const char* text_end);

} // namespace Loader
