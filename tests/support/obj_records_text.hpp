/*
 * Walks the mesh records and then the data records in stored order, appending each to one string,
 * so a change of order also changes the text. Numbers are formatted by add() through a fixed
 * buffer, while names and index lists, which have no set length, are put together on the string
 * itself.
 */
#pragma once

// Every field of an OBJ loader's records as text, one element a line, floats by their exact
// value: two imports read the same when their texts are equal, and a difference shows where.

#include "parsers/obj_file.hpp"

#include <cstdarg>
#include <cstdio>
#include <string>

namespace Obj_records_text_detail {

// Declared apart from its body to carry the attribute, which has the compiler check the arguments
// against the format.
inline void add(std::string& out, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
inline void add(std::string& out, const char* fmt, ...)
{
    char buf[256];
    va_list args;
    va_start(args, fmt);
    const int n = std::vsnprintf(buf, sizeof(buf), fmt, args);
    va_end(args);
    // vsnprintf returns the length the whole text needs, or a negative value on error: 300 is cut
    // to the 255 characters that fit before the terminator, -1 appends nothing.
    out.append(buf, std::size_t(n < 0 ? 0 : n < int(sizeof(buf)) ? n : int(sizeof(buf)) - 1));
}

} // namespace Obj_records_text_detail

inline std::string obj_records_text(const Loader::Obj_file& obj)
{
    using Obj_records_text_detail::add;
    std::string s;
    // Both records are needed; two imports that each lack one compare equal.
    if (!obj._mesh || !obj._data) return "no records\n";
    const Loader::Wavefront_mesh& m = *obj._mesh;
    // Widening to double is exact, and %a writes hexadecimal: 0.5 gives 0x1p-1, and -0 differs
    // from 0.
    for (const auto& v : m.vertices)
        add(s, "v %a %a %a\n", double(v.x), double(v.y), double(v.z));
    for (const auto& n : m.normals)
        add(s, "vn %a %a %a\n", double(n.x), double(n.y), double(n.z));
    for (const auto& t : m.tex_coords)
        add(s, "vt %a %a\n", double(t.u), double(t.v));
    for (const auto& f : m.faces)
        add(s, "f %d %d %d / %d %d %d / %d %d %d\n", f.v[0], f.v[1], f.v[2], f.n[0], f.n[1], f.n[2],
            f.t[0], f.t[1], f.t[2]);
    for (const auto& g : m.groups) {
        // Appended directly, since add() would cut a long name.
        s += "g '" + g.name + "'";
        add(s, " %d %d\n", g.start_face, g.end_face);
        for (const auto& r : g.assigned_mats)
            add(s, "  range %d %d %d\n", r.mat_idx, r.start_face, r.end_face);
    }
    for (const auto& mat : m.materials) {
        s += "newmtl '" + mat.name + "' '" + mat.map_Ka + "' '" + mat.map_Kd + "' '" + mat.map_Ks +
             "' '" + mat.map_Bump + "'";
        add(s, " %d %a %a %a %a %a %a %a %a %a %a %a %a %a %a %a %a\n", mat.illum,
            double(mat.Ka[0]), double(mat.Ka[1]), double(mat.Ka[2]), double(mat.Kd[0]),
            double(mat.Kd[1]), double(mat.Kd[2]), double(mat.Ks[0]), double(mat.Ks[1]),
            double(mat.Ks[2]), double(mat.Tf[0]), double(mat.Tf[1]), double(mat.Tf[2]),
            double(mat.Ni), double(mat.Ns), double(mat.Bm), double(mat.Ka[3]));
    }
    const Loader::Wavefront_data& d = *obj._data;
    for (const auto& p : d.params)
        add(s, "vp %a %a %a\n", double(p.u), double(p.v), double(p.w));
    for (unsigned p : d.points)
        add(s, "p %u\n", p);
    for (const auto& l : d.lines) {
        // Built index by index; vertices 1 and 2 without texture indices give "l 1 2 /".
        s += "l";
        for (unsigned v : l.v_idx)
            add(s, " %u", v);
        s += " /";
        for (unsigned t : l.t_idx)
            add(s, " %u", t);
        s += "\n";
    }
    add(s, "patches %zu\n", d.patches.size());
    return s;
}
