// The mesh's own OFF constructor and writer, the array constructor, and the export into an
// abstract mesh.
#include "meshes/mesh.hpp"

#include "meshes/mesh_off_reader.hpp"

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <fstream>
#include <iostream>

namespace {

// The caller owns the new[] array. Packed and unpacked faces each get their own copy, so changing
// or freeing one leaves the other alone.
int* copy_ints(const int* src, size_t n)
{
    int* a = new int[n];
    std::copy(src, src + n, a);
    return a;
}

} // namespace

// Builds the mesh from the arrays that Mesh_off_reader has already checked. Delegating to Mesh()
// first means that an early return leaves a default mesh, and that the destructor runs if
// something below throws.
Mesh::Mesh(const char* file_path) : Mesh()
{
    Mesh_off_reader::Off_data d;
    const Mesh_off_reader::EStatus::Status_t status = Mesh_off_reader::read(file_path, d);
    // Only a file that cannot be opened ends the process; the other failures return to the caller
    // with an empty mesh.
    if (status == Mesh_off_reader::EStatus::NOT_OPENED) {
        std::cout << "error loading file : " << file_path << std::endl;
        std::exit(1);
    }
    // A wrong header or a malformed file (reported by the reader) leaves the mesh empty.
    if (status != Mesh_off_reader::EStatus::OK) return;

    _nb_vert = d.nb_vert;
    _size_unpacked_vert_array = _nb_vert;
    _vert = new float[3 * size_t(_nb_vert)];
    std::copy(d.vert.begin(), d.vert.end(), _vert);
    _is_connected = new bool[size_t(_nb_vert)];
    _packed_vert_map = new Packed_data[size_t(_nb_vert)];
    // The packed map is the identity: vertex i has exactly one unpacked vertex, also i. That is
    // why the unpacked faces below are plain copies of the packed ones.
    for (int i = 0; i < _nb_vert; ++i) {
        _is_connected[i] = d.is_connected[i];
        _packed_vert_map[i].idx_data_unpacked = i;
        _packed_vert_map[i].nb_ocurrence = 1;
    }
    _nb_tri = int(d.tri.size() / 3);
    _nb_quad = int(d.quad.size() / 4);
    if (_nb_tri > 0) {
        _tri = copy_ints(d.tri.data(), d.tri.size());
        _unpacked_tri = copy_ints(d.tri.data(), d.tri.size());
    }
    if (_nb_quad > 0) {
        _quad = copy_ints(d.quad.data(), d.quad.size());
        _unpacked_quad = copy_ints(d.quad.data(), d.quad.size());
    }
    compute_piv();
    compute_face_index();
    compute_1st_ring();
    compute_edges();
    compute_normals();
    init_vbos();
    // Set last, since draw() returns without drawing until this is true.
    _is_initialized = true;
}

Mesh::Mesh(const std::vector<int>& tri, const std::vector<float>& vert) : Mesh()
{
    // The divisions drop an incomplete last vertex or triangle: 10 floats give 3 vertices, and the
    // copy below takes 9 floats rather than the whole vector, which would overrun _vert.
    _nb_vert = int(vert.size() / 3);
    _nb_tri = int(tri.size() / 3);
    _nb_quad = 0;
    _size_unpacked_vert_array = _nb_vert;
    if (_nb_vert > 0) {
        _vert = new float[3 * size_t(_nb_vert)];
        std::copy(vert.begin(), vert.begin() + 3 * size_t(_nb_vert), _vert);
        _is_connected = new bool[size_t(_nb_vert)];
        _packed_vert_map = new Packed_data[size_t(_nb_vert)];
        for (int i = 0; i < _nb_vert; ++i) {
            _is_connected[i] = false;
            _packed_vert_map[i].idx_data_unpacked = i;
            _packed_vert_map[i].nb_ocurrence = 1;
        }
    }
    if (_nb_tri > 0) {
        // Each index must name an existing vertex, because the loop below uses it to write into
        // _is_connected. The check is an assert, so it is gone in a build with NDEBUG and the
        // caller has to keep the rule.
        for (int i = 0; i < 3 * _nb_tri; ++i)
            assert(tri[i] >= 0 && tri[i] < _nb_vert);
        _tri = copy_ints(tri.data(), 3 * size_t(_nb_tri));
        _unpacked_tri = copy_ints(tri.data(), 3 * size_t(_nb_tri));
        for (int i = 0; i < 3 * _nb_tri; ++i)
            _is_connected[_tri[i]] = true;
    }
    init_vbos();
    compute_piv();
    compute_face_index();
    compute_1st_ring();
    compute_edges();
    compute_normals();
    _is_initialized = true;
}

// Writes the packed positions in the coordinates they had before center_and_resize, then
// triangles, then quads. With invert_index the corners go out in reverse, 0 1 2 as 2 1 0, which
// flips the side each face looks to.
void Mesh::export_off(const char* file_path, bool invert_index) const
{
    std::ofstream file(file_path, std::ios::trunc);
    if (!file.is_open()) {
        std::cerr << "Error creating file: " << file_path << std::endl;
        std::exit(1);
    }
    // A released mesh keeps its counts but not its arrays.
    const int nb_vert = _vert ? _nb_vert : 0;
    const int nb_tri = _tri ? _nb_tri : 0;
    const int nb_quad = _quad ? _nb_quad : 0;
    file << "OFF\n";
    // The header counts triangles and quads together as faces; the third number is the edge count,
    // written as 0.
    file << nb_vert << " " << nb_tri + nb_quad << " 0\n";
    for (int i = 0; i < nb_vert; ++i) {
        // Undoes (p + offset) * scale. With offset -4 and scale 2.5, an x of 6 was stored as 5,
        // and 5 / 2.5 + 4 gives 6 again. The stream keeps its default six significant digits, so a
        // file read back can differ slightly.
        const float x = _vert[3 * i] / _scale - _offset.x;
        const float y = _vert[3 * i + 1] / _scale - _offset.y;
        const float z = _vert[3 * i + 2] / _scale - _offset.z;
        file << x << " " << y << " " << z << " \n";
    }
    for (int t = 0; t < nb_tri; ++t) {
        const int* f = _tri + 3 * t;
        if (invert_index)
            file << "3 " << f[2] << " " << f[1] << " " << f[0] << "\n";
        else
            file << "3 " << f[0] << " " << f[1] << " " << f[2] << "\n";
    }
    for (int q = 0; q < nb_quad; ++q) {
        const int* f = _quad + 4 * q;
        if (invert_index)
            file << "4 " << f[3] << " " << f[2] << " " << f[1] << " " << f[0] << "\n";
        else
            file << "4 " << f[0] << " " << f[1] << " " << f[2] << " " << f[3] << "\n";
    }
    // Closing flushes what is still buffered, so testing after it also catches a write that fails
    // only at the end, on a full disk for instance.
    file.close();
    if (file.fail())
        std::cerr << "ERROR: could not write the whole file " << file_path << std::endl;
}

// Replaces the vertices, normals, texture coordinates, triangles, materials and groups of the
// target. Unlike export_off, it hands over positions as stored, with the offset and scale still
// applied, and of the faces it passes on the triangles only.
void Mesh::save(Loader::Abs_mesh& mesh) const
{
    assert(_is_initialized);
    mesh._vertices.clear();
    for (int i = 0; i < _nb_vert; ++i) {
        Loader::Vertex v;
        v.x = _vert[3 * i];
        v.y = _vert[3 * i + 1];
        v.z = _vert[3 * i + 2];
        mesh._vertices.push_back(v);
    }
    // Only the attributes the mesh has are written; the faces then name none (-1).
    const bool normals = _has_normals && _normals && _size_unpacked_vert_array > 0;
    const bool tex = _has_tex_coords && _tex_coords && _size_unpacked_vert_array > 0;
    mesh._normals.clear();
    mesh._tex_coords.clear();
    // The flag sits in the loop condition, so an absent attribute leaves its list empty.
    for (int i = 0; normals && i < _size_unpacked_vert_array; ++i) {
        Loader::Normal n;
        n.x = _normals[3 * i];
        n.y = _normals[3 * i + 1];
        n.z = _normals[3 * i + 2];
        mesh._normals.push_back(n);
    }
    for (int i = 0; tex && i < _size_unpacked_vert_array; ++i) {
        Loader::Tex_coord t;
        t.u = _tex_coords[2 * i];
        t.v = _tex_coords[2 * i + 1];
        mesh._tex_coords.push_back(t);
    }
    mesh._triangles.clear();
    for (int t = 0; t < _nb_tri; ++t) {
        Loader::Tri_face f;
        for (int k = 0; k < 3; ++k) {
            // Positions are indexed by packed vertex, but normals and texture coordinates have one
            // entry per unpacked vertex, so their indices come from _unpacked_tri.
            f.v[k] = _tri[3 * t + k];
            f.n[k] = normals ? _unpacked_tri[3 * t + k] : -1;
            f.t[k] = tex ? _unpacked_tri[3 * t + k] : -1;
        }
        mesh._triangles.push_back(f);
    }
    mesh._materials.clear();
    for (const Material& m : _materials) {
        Loader::Material d;
        d.name = m.name;
        std::copy(m.Ka, m.Ka + 4, d.Ka);
        std::copy(m.Kd, m.Kd + 4, d.Kd);
        std::copy(m.Ks, m.Ks + 4, d.Ks);
        std::copy(m.Tf, m.Tf + 3, d.Tf);
        d.Ni = m.Ni;
        d.Ns = m.Ns;
        d.Bm = m.Bm;
        d.illum = 4;
        d.map_Ka = m.file_path_Ka;
        d.map_Kd = m.file_path_Kd;
        d.map_Ks = m.file_path_Ks;
        d.map_Bump = m.file_path_Bump;
        mesh._materials.push_back(d);
    }
    mesh._groups.clear();
    // A single group spans all triangles and carries the material ranges. End faces are exclusive:
    // a range starting at 4 with 3 faces ends at 7 and covers 4, 5 and 6.
    Loader::Group g;
    g.start_face = 0;
    g.end_face = _nb_tri;
    g.name = "_";
    for (const Mat_grp& r : _mat_grps_tri) {
        Loader::Material_group mg;
        mg.mat_idx = r.mat_idx;
        mg.start_face = r.starting_idx;
        mg.end_face = r.starting_idx + r.nb_face;
        g.assigned_mats.push_back(mg);
    }
    mesh._groups.push_back(g);
}
