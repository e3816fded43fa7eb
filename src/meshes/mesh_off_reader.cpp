/*
 * Turns an OFF file into flat vertex, triangle and quad arrays whose indices are known to be in
 * range. The text is loaded, parsed by Loader::Off_parser, checked, and only then copied into an
 * Off_data. Each failure returns its own status before that copy, with the output already emptied.
 */
#include "meshes/mesh_off_reader.hpp"

#include "parsers/file_contents.hpp"
#include "parsers/off_parser.hpp"

#include <iostream>
#include <string>
#include <utility>

namespace Mesh_off_reader {

namespace {

EStatus::Status_t malformed(const char* path, const std::string& why)
{
    std::cerr << "WARNING: OFF file " << path << " is not valid (" << why << ")" << std::endl;
    return EStatus::MALFORMED;
}

} // namespace

EStatus::Status_t read(const char* path, Off_data& out)
{
    // Emptied first, so that no failure below can leave data from an earlier read.
    out = Off_data();
    Loader::File_contents contents;
    if (!contents.load(path)) return EStatus::NOT_OPENED;

    namespace Parser = Loader::Off_parser;
    Parser::Content content;
    std::string why;
    // The parser's verdict is not used until changed() has been asked, since a result from text
    // that altered midway says nothing reliable about the file.
    const Parser::EStatus::Status_t status = Parser::parse(contents.text(), content, why);
    // A file that another program changed while it was read leaves the mesh empty, as a
    // malformed one does.
    if (contents.changed()) {
        std::cerr << Loader::changed_while_read_message(path);
        return EStatus::MALFORMED;
    }
    if (status == Parser::EStatus::NOT_OFF) {
        std::cerr << "this is not an OFF file" << std::endl;
        return EStatus::NOT_OFF;
    }
    if (status != Parser::EStatus::OK) return malformed(path, why);
    // The constructor builds its mesh directly from these faces: nothing checks them later.
    const int nb_vert = int(content.vertices.size());
    if (nb_vert == 0) return malformed(path, "no vertex");
    // True when all n indices name a vertex: with 8 vertices, 0 to 7 pass, while -1 and 8 fail.
    // The marking of is_connected below relies on it too.
    auto inside = [&](const int* v, int n) {
        for (int k = 0; k < n; ++k)
            if (v[k] < 0 || v[k] >= nb_vert) return false;
        return true;
    };
    for (const Loader::Tri_face& t : content.tris)
        if (!inside(t.v, 3)) return malformed(path, "vertex index out of range");
    for (const Loader::Quad_face& q : content.quads)
        if (!inside(q.v, 4)) return malformed(path, "vertex index out of range");

    for (const Parser::Large_face& f : content.large_faces)
        std::cout << "large face: " << f.nb_corners << "at " << f.first_tri << "\n";

    // Filled as a local and moved out at the end, so the caller gets either the complete data or
    // none.
    Off_data d;
    d.nb_vert = nb_vert;
    d.vert.reserve(3 * content.vertices.size());
    for (const Loader::Vertex& v : content.vertices)
        d.vert.insert(d.vert.end(), {v.x, v.y, v.z});
    d.is_connected.assign(std::size_t(nb_vert), false);
    d.tri.reserve(3 * content.tris.size());
    for (const Loader::Tri_face& t : content.tris)
        for (int k = 0; k < 3; ++k) {
            d.tri.push_back(t.v[k]);
            d.is_connected[std::size_t(t.v[k])] = true;
        }
    d.quad.reserve(4 * content.quads.size());
    for (const Loader::Quad_face& q : content.quads)
        for (int k = 0; k < 4; ++k) {
            d.quad.push_back(q.v[k]);
            d.is_connected[std::size_t(q.v[k])] = true;
        }
    out = std::move(d);
    return EStatus::OK;
}

} // namespace Mesh_off_reader
