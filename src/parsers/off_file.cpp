#include "parsers/off_file.hpp"

#include "parsers/huge_pages.hpp"
#include "parsers/text_cursor.hpp"

#include <algorithm>
#include <cstdint>
#include <iostream>

namespace Loader {

namespace {

/// Least number of bytes that 'numbers' white-space separated numbers take.
std::uint64_t min_bytes(std::uint64_t numbers)
{
    return numbers ? 2 * numbers - 1 : 0;
}

} // namespace

Off_file::Off_file(const std::string& path) : Base_loader(path)
{
    import_file(path);
}

Off_file::~Off_file() {}

bool Off_file::export_file(const std::string& path)
{
    update_paths(path);
    return false;
}

void Off_file::get_anims(std::vector<Base_anim_eval*>& anims) const
{
    anims.clear();
}

int Off_file::fill_scene(Scene_tree& tree, int kinds)
{
    Abs_mesh copy = _mesh;
    return add_mesh_object(tree, kinds, copy);
}

bool Off_file::import_file(const std::string& path)
{
    update_paths(path);
    _mesh.clear();
    _mesh._mesh_path = _path;

    std::string text;
    if (!read_whole_file(path, text)) {
        std::cout << "error loading file : " << path << std::endl;
        return false;
    }
    Text_cursor in(text);
    if (in.word() != "OFF") {
        std::cerr << "ERROR: this is not an OFF file" << std::endl;
        return false;
    }

    // Any read that fails from here on leaves the mesh empty: a partial mesh
    // would be reported as a success.
    auto fail = [&](const char* what) {
        std::cerr << "ERROR: " << what << " in OFF file " << path << std::endl;
        _mesh.clear();
        return false;
    };

    int nb_verts = 0, nb_faces = 0, nb_edges = 0;
    if (!in.next_int(nb_verts) || !in.next_int(nb_faces) || !in.next_int(nb_edges))
        return fail("unreadable counts");
    // Refuse counts the file can't hold before reserving anything for them.
    if (nb_verts < 0 || nb_faces < 0 ||
        min_bytes(3 * std::uint64_t(nb_verts) + std::uint64_t(nb_faces)) > in.remaining())
        return fail("vertex or face count beyond the file's size");

    reserve_huge(_mesh._vertices, std::size_t(nb_verts));
    _mesh._vertices.resize(std::size_t(nb_verts));
    for (Vertex& v : _mesh._vertices)
        if (!in.next_float(v.x) || !in.next_float(v.y) || !in.next_float(v.z))
            return fail("truncated or malformed vertex list");

    // A triangle takes at least 7 bytes, a quadrilateral 9.
    reserve_huge(_mesh._raw_tris, std::min(std::size_t(nb_faces), in.remaining() / 7 + 1));
    _mesh._raw_quads.reserve(std::min(std::size_t(nb_faces), in.remaining() / 9 + 1));
    std::vector<int> b;
    b.reserve(8);
    for (int f = 0; f < nb_faces; ++f) {
        int n = 0;
        if (!in.next_int(n)) return fail("truncated or malformed face list");
        if (n < 0 || min_bytes(std::uint64_t(n)) > in.remaining())
            return fail("face corner count beyond the file's size");
        b.resize(std::size_t(n));
        for (int& idx : b)
            if (!in.next_int(idx)) return fail("truncated or malformed face list");
        if (n == 3) {
            Tri_face t;
            t.v[0] = b[0], t.v[1] = b[1], t.v[2] = b[2];
            _mesh._raw_tris.push_back(t);
        } else if (n == 4) {
            Quad_face q;
            for (int k = 0; k < 4; ++k)
                q.v[k] = b[std::size_t(k)];
            _mesh._raw_quads.push_back(q);
        } else if (n > 4) {
            // A strip closing from both ends of the polygon, keeping its winding.
            auto add = [&](int i0, int i1, int i2) {
                Tri_face t;
                t.v[0] = b[std::size_t(i0)], t.v[1] = b[std::size_t(i1)],
                t.v[2] = b[std::size_t(i2)];
                _mesh._raw_tris.push_back(t);
            };
            for (int j = 0; 2 * j < n - 2; ++j) {
                add(j, j + 1, n - 1 - j);
                if (2 * j < n - 3) add(n - 2 - j, n - 1 - j, j + 1);
            }
        }
        // Fewer than three corners: the indices are read and no face is added.
    }

    const std::size_t nb_tris = _mesh._raw_tris.size() + 2 * _mesh._raw_quads.size();
    reserve_huge(_mesh._triangles, nb_tris);
    _mesh._triangles.assign(_mesh._raw_tris.begin(), _mesh._raw_tris.end());
    for (const Quad_face& q : _mesh._raw_quads) {
        const int corners[2][3] = {{0, 1, 2}, {0, 2, 3}};
        for (const auto& c : corners) {
            Tri_face tri;
            for (int k = 0; k < 3; ++k) {
                tri.v[k] = q.v[c[k]];
                tri.n[k] = q.n[c[k]];
                tri.t[k] = q.t[c[k]];
            }
            _mesh._triangles.push_back(tri);
        }
    }

    _mesh._materials.push_back(Material());
    Group g;
    g.start_face = 0;
    g.end_face = int(nb_tris);
    g.assigned_mats.push_back({0, 0, int(nb_tris)});
    _mesh._groups.push_back(g);
    return true;
}

} // namespace Loader
