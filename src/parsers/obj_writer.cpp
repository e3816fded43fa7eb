// Writing side of the OBJ loader: OBJ and MTL output, filling from an abstract mesh, smooth
// normals, and per-group pieces.
#include "parsers/obj_file.hpp"

#include "parsers/abs_mesh.hpp"
#include "parsers/material_fields.hpp"
#include "parsers/obj_surface.hpp"
#include "parsers/obj_vertex_buffer.hpp"

#include <algorithm>
#include <climits>
#include <cmath>
#include <fstream>
#include <ostream>

namespace Loader {

// Numbers are stored from 0 with -1 for "none", while the file counts from 1. Vertex 0, texture 4
// and normal 2 give "1/5/3"; without the texture number it is "1//3", the empty place keeping the
// normal third. With neither, the vertex number stands alone.
std::ostream& operator<<(std::ostream& out, const In::Face& f)
{
    out << "f ";
    for (int k = 0; k < 3; ++k) {
        out << f.v[k] + 1;
        if (f.n[k] != -1 || f.t[k] != -1) {
            out << "/";
            if (f.t[k] != -1) out << f.t[k] + 1;
            out << "/";
            if (f.n[k] != -1) out << f.n[k] + 1;
        }
        out << " ";
    }
    return out << std::endl;
}

namespace In {

// The "newmtl" line has to come first, since load_mtl ignores fields that precede it. Opacity
// needs no "d" line because load_mtl keeps it in Tf.
std::ostream& operator<<(std::ostream& out, const Material& m)
{
    out << "newmtl " << m.name << "\n";
    out << "illum " << m.illum << "\n";
    out << "Kd " << m.Kd[0] << " " << m.Kd[1] << " " << m.Kd[2] << "\n";
    out << "Ka " << m.Ka[0] << " " << m.Ka[1] << " " << m.Ka[2] << "\n";
    out << "Ks " << m.Ks[0] << " " << m.Ks[1] << " " << m.Ks[2] << "\n";
    out << "Tf " << m.Tf[0] << " " << m.Tf[1] << " " << m.Tf[2] << "\n";
    out << "Ni " << m.Ni << "\n";
    out << "Ns " << m.Ns << "\n";
    // Empty names are skipped: load_mtl reports a map line that has no file name.
    if (!m.map_Kd.empty()) out << "map_Kd " << m.map_Kd << "\n";
    if (!m.map_Ka.empty()) out << "map_Ka " << m.map_Ka << "\n";
    if (!m.map_Ks.empty()) out << "map_Ks " << m.map_Ks << "\n";
    // The name must stay ahead of "-bm", as load_mtl takes the first word after the keyword for
    // the file name.
    if (!m.map_Bump.empty()) out << "bump " << m.map_Bump << " -bm " << m.Bm << "\n";
    return out;
}

// Declaring this copy constructor suppresses the implicit move, so push_back and a growing vector
// copy whole pieces, and lines and points are lost on the way. The copy refers to the same owner.
Surface::Surface(const Surface& s)
    : name(s.name), vertices(s.vertices), normals(s.normals), tex_coords(s.tex_coords),
      faces(s.faces), assigned_mats(s.assigned_mats), owner(s.owner)
{
}

Surface& Surface::operator=(const Surface& s)
{
    // Without this test, assigning a piece to itself would clear its own lines and points below.
    if (this == &s) return *this;
    name = s.name;
    vertices = s.vertices;
    normals = s.normals;
    tex_coords = s.tex_coords;
    faces = s.faces;
    // Cleared so that an assigned piece ends up like a copy-constructed one instead of keeping
    // lines of its former content.
    lines.clear();
    points.clear();
    assigned_mats = s.assigned_mats;
    owner = s.owner;
    return *this;
}

// As with Surface, there is no implicit move, so storing a buffer in a vector copies its arrays
// and drops gl_lines.
Vertex_buffer::Vertex_buffer(const Vertex_buffer& b)
    : name(b.name), vertices(b.vertices), normals(b.normals), tex_coords(b.tex_coords),
      indices(b.indices), assigned_mats(b.assigned_mats), owner(b.owner)
{
}

Vertex_buffer& Vertex_buffer::operator=(const Vertex_buffer& b)
{
    // Self-assignment would otherwise empty gl_lines.
    if (this == &b) return *this;
    name = b.name;
    vertices = b.vertices;
    normals = b.normals;
    tex_coords = b.tex_coords;
    indices = b.indices;
    assigned_mats = b.assigned_mats;
    gl_lines.clear();
    owner = b.owner;
    return *this;
}

} // namespace In

namespace {

/// The MTL file beside an OBJ file: the extension of the file name (after the last '/') is
/// replaced by ".mtl", or ".mtl" is appended when the name has none.
std::string mtl_path_of(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    const size_t name_start = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = path.find_last_of('.');
    // A dot before the file name belongs to a directory: "a.b/mesh" has its dot at 1 and its name
    // at 4, and becomes "a.b/mesh.mtl", whereas "a.b/mesh.obj" loses its extension first.
    if (dot == std::string::npos || dot < name_start) return path + ".mtl";
    return path.substr(0, dot) + ".mtl";
}

std::string file_name_of(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

/// Smallest and largest vertex, normal and texture number of faces [start, end), -1 left
/// out; the searches start from the sentinels of the file format's writer.
struct Ranges
{
    // With no number found, the minimum stays above the maximum, and copy_range then copies
    // nothing.
    int v_min = 0x0FFFFFFF, v_max = 0;
    int n_min = 0x0FFFFFFF, n_max = -1;
    int t_min = 0x0FFFFFFF, t_max = -1;
};

Ranges ranges_of(const std::vector<In::Face>& faces, int start, int end)
{
    Ranges r;
    // The limits are clamped to the list, so a group that claims more faces than exist is measured
    // on those that do.
    for (int f = std::max(start, 0); f < std::min(end, int(faces.size())); ++f)
        for (int k = 0; k < 3; ++k) {
            const In::Face& face = faces[f];
            r.v_min = std::min(r.v_min, face.v[k]);
            r.v_max = std::max(r.v_max, face.v[k]);
            if (face.n[k] != -1) {
                r.n_min = std::min(r.n_min, face.n[k]);
                r.n_max = std::max(r.n_max, face.n[k]);
            }
            if (face.t[k] != -1) {
                r.t_min = std::min(r.t_min, face.t[k]);
                r.t_max = std::max(r.t_max, face.t[k]);
            }
        }
    return r;
}

/// a - lo for a >= lo, capped at INT_MAX: numbers read from a file may lie as far apart as
/// the int range allows, and their difference must not overflow.
int shifted(int a, int lo)
{
    // The subtraction is done in 64 bits. A capped result lies past the end of any list counted in
    // int, so groups_to_vertex_arrays drops a face with such a vertex number.
    const long long d = (long long)a - (long long)lo;
    return d > INT_MAX ? INT_MAX : int(d);
}

/// Copies list[lo..hi] (the entries that exist) into out.
template <class T> void copy_range(const std::vector<T>& list, int lo, int hi, std::vector<T>& out)
{
    out.clear();
    // 'hi' comes from face numbers and may exceed the list: from 2 to 9 in a list of 5 copies
    // entries 2, 3 and 4.
    for (int i = std::max(lo, 0); i <= hi && i < int(list.size()); ++i)
        out.push_back(list[i]);
}

} // namespace

bool Obj_file::save_mtl(const char* path) const
{
    std::ofstream out(path, std::ios::trunc);
    if (!out.is_open()) return false;
    for (const In::Material& m : _mesh->materials)
        out << m;
    // Closed before the test because buffered text may reach the disk only now, and a failure to
    // write it must still give false.
    out.close();
    return !out.fail();
}

// The materials go to a file beside the OBJ and are written first, as the "mtllib" line depends on
// their success. The result speaks for the OBJ file alone: if the library can't be written, the
// export goes on without naming it.
bool Obj_file::export_file(const std::string& path)
{
    update_paths(path);
    const Wavefront_mesh& m = *_mesh;
    std::string mtl_name;
    if (!m.materials.empty()) {
        const std::string mtl_path = mtl_path_of(path);
        // Name the library only when it was written: a dangling "mtllib" warns on reading.
        if (save_mtl(mtl_path.c_str())) mtl_name = file_name_of(mtl_path);
    }
    std::ofstream out(path, std::ios::trunc);
    if (!out.is_open()) return false;

    // Without it every "usemtl" is ignored when the file is read back.
    if (!mtl_name.empty()) out << "mtllib " << mtl_name << std::endl;
    // Every list is written once, so face numbers (counted over the whole lists) name the
    // vertices they meant, however the groups share or skip vertices.
    out << "g default\n";
    // Coordinates go out with the stream's default of six significant digits, so values read back
    // may differ slightly from the records.
    for (const In::Vert& v : m.vertices)
        out << "v " << v.x << " " << v.y << " " << v.z << std::endl;
    for (const In::Tex_coord& t : m.tex_coords)
        out << "vt " << t.u << " " << t.v << std::endl;
    for (const In::Normal& n : m.normals)
        out << "vn " << n.x << " " << n.y << " " << n.z << std::endl;

    const int nb_faces = int(m.faces.size());
    if (m.groups.empty()) {
        for (const In::Face& f : m.faces)
            out << f;
    } else {
        // Faces outside every group come first, before any "g": they read back ungrouped.
        std::vector<bool> in_group(nb_faces, false);
        for (const In::Group& g : m.groups)
            for (int f = std::max(g.start_face, 0); f < std::min(g.end_face, nb_faces); ++f)
                in_group[f] = true;
        // Faces are written by group, not in list order: with 5 faces and one group [2, 4), the
        // file holds 0, 1, 4 and then 2, 3. Face positions may thus differ after reading back.
        for (int f = 0; f < nb_faces; ++f)
            if (!in_group[f]) out << m.faces[f];

        for (const In::Group& g : m.groups) {
            // Clamping can leave start past end: a group [8, 12) among 6 faces gives 8 and 6. The
            // loops then do nothing, but the size of in_range needs its own floor at 0, since a
            // negative count would turn into a huge size_t.
            const int start = std::max(g.start_face, 0), end = std::min(g.end_face, nb_faces);
            out << "g " << g.name << std::endl;
            if (g.assigned_mats.empty()) {
                for (int f = start; f < end; ++f)
                    out << m.faces[f];
                continue;
            }
            // Faces of the group before or between its ranges stay without material.
            std::vector<bool> in_range(size_t(std::max(end - start, 0)), false);
            for (const In::Material_group& r : g.assigned_mats)
                for (int f = std::max(r.start_face, start); f < std::min(r.end_face, end); ++f)
                    in_range[f - start] = true;
            // These go before the group's first "usemtl", which would otherwise apply to them. In
            // a group [0, 5) with one range [2, 4), faces 0, 1 and 4 come first, then the
            // "usemtl", then 2 and 3.
            for (int f = start; f < end; ++f)
                if (!in_range[f - start]) out << m.faces[f];
            for (const In::Material_group& r : g.assigned_mats) {
                // A range whose number names no material writes no "usemtl", but its faces are
                // still written.
                if (r.mat_idx >= 0 && r.mat_idx < int(m.materials.size()))
                    out << "usemtl " << m.materials[r.mat_idx].name << "\n";
                for (int f = std::max(r.start_face, start); f < std::min(r.end_face, end); ++f)
                    out << m.faces[f];
            }
        }
    }
    out.close();
    return !out.fail();
}

// The lists are resized in place, so surviving entries still hold old values until each field is
// assigned; a field added to these types must be copied here too. Face, material and range numbers
// are taken over unchanged, which relies on both meshes counting from 0 with -1 for "none".
void Obj_file::set_mesh(const Abs_mesh& mesh)
{
    Wavefront_mesh& m = *_mesh;
    m.vertices.resize(mesh._vertices.size());
    for (size_t i = 0; i < mesh._vertices.size(); ++i) {
        m.vertices[i].x = mesh._vertices[i].x;
        m.vertices[i].y = mesh._vertices[i].y;
        m.vertices[i].z = mesh._vertices[i].z;
    }
    m.normals.resize(mesh._normals.size());
    for (size_t i = 0; i < mesh._normals.size(); ++i) {
        m.normals[i].x = mesh._normals[i].x;
        m.normals[i].y = mesh._normals[i].y;
        m.normals[i].z = mesh._normals[i].z;
    }
    m.tex_coords.resize(mesh._tex_coords.size());
    for (size_t i = 0; i < mesh._tex_coords.size(); ++i) {
        m.tex_coords[i].u = mesh._tex_coords[i].u;
        m.tex_coords[i].v = mesh._tex_coords[i].v;
    }
    m.faces.resize(mesh._triangles.size());
    for (size_t i = 0; i < mesh._triangles.size(); ++i)
        for (int k = 0; k < 3; ++k) {
            m.faces[i].v[k] = mesh._triangles[i].v[k];
            m.faces[i].n[k] = mesh._triangles[i].n[k];
            m.faces[i].t[k] = mesh._triangles[i].t[k];
        }
    m.materials.resize(mesh._materials.size());
    for (size_t i = 0; i < mesh._materials.size(); ++i) {
        const Material& s = mesh._materials[i];
        In::Material& d = m.materials[i];
        copy_material_fields(s, d);
    }
    m.groups.resize(mesh._groups.size());
    for (size_t i = 0; i < mesh._groups.size(); ++i) {
        const Group& s = mesh._groups[i];
        In::Group& d = m.groups[i];
        d.start_face = s.start_face;
        d.end_face = s.end_face;
        d.name = s.name;
        // The group may be one left from the former records; resizing also drops its surplus
        // ranges.
        d.assigned_mats.resize(s.assigned_mats.size());
        for (size_t r = 0; r < s.assigned_mats.size(); ++r) {
            d.assigned_mats[r].mat_idx = s.assigned_mats[r].mat_idx;
            d.assigned_mats[r].start_face = s.assigned_mats[r].start_face;
            d.assigned_mats[r].end_face = s.assigned_mats[r].end_face;
        }
    }
}

// Works in three passes: give missing normal numbers, add up the unit normals of the faces at each
// normal, then scale the sums to length one. Faces that share a normal number are smoothed
// together; those with different numbers keep a hard edge.
void Obj_file::compute_normals()
{
    Wavefront_mesh& m = *_mesh;
    // Without faces there is nothing to compute from, and going on would zero the existing
    // normals.
    if (m.faces.empty()) return;
    const int nb_vert = int(m.vertices.size());
    // Corners without a normal number get one normal per vertex. When no corner has one,
    // the normals are numbered like the vertices; otherwise the new ones come after the
    // existing normals, which keep their numbers.
    bool missing = false, numbered = false;
    for (const In::Face& f : m.faces)
        for (int k = 0; k < 3; ++k) {
            missing = missing || f.n[k] == -1;
            numbered = numbered || f.n[k] != -1;
        }
    if (missing) {
        // With 4 vertices and no numbered corner, base is 0 and a corner at vertex 2 gets normal
        // 2. If some corners are numbered and 3 normals exist, base is 3, the list grows to 7 and
        // that corner gets normal 5.
        const int base = numbered ? int(m.normals.size()) : 0;
        // The max keeps the list from shrinking when base is 0 and there are more normals than
        // vertices.
        m.normals.resize(std::max(m.normals.size(), size_t(base) + size_t(nb_vert)));
        // A corner whose vertex is not in the list keeps -1, and its face is then left out of the
        // sums.
        for (In::Face& f : m.faces)
            for (int k = 0; k < 3; ++k)
                if (f.n[k] == -1 && f.v[k] >= 0 && f.v[k] < nb_vert) f.n[k] = base + f.v[k];
    }
    const int nb_normals = int(m.normals.size());
    // Existing normals are recomputed too, not only the new ones. One that no usable face names
    // ends up zero.
    for (In::Normal& n : m.normals)
        n.x = n.y = n.z = 0.f;
    for (const In::Face& f : m.faces) {
        // One bad vertex or normal number leaves out the whole face, before any list is indexed
        // with it.
        bool valid = true;
        for (int k = 0; k < 3; ++k)
            valid = valid && f.v[k] >= 0 && f.v[k] < nb_vert && f.n[k] >= 0 && f.n[k] < nb_normals;
        if (!valid) continue;
        // The cross product of p2 - p1 and p0 - p1 points to the side from which the corners run
        // counterclockwise: (0,0,0), (1,0,0), (0,1,0) gives (0,0,1). Swapping the two edges would
        // flip the normals.
        const In::Vert &p0 = m.vertices[f.v[0]], &p1 = m.vertices[f.v[1]], &p2 = m.vertices[f.v[2]];
        const float ax = p2.x - p1.x, ay = p2.y - p1.y, az = p2.z - p1.z;
        const float bx = p0.x - p1.x, by = p0.y - p1.y, bz = p0.z - p1.z;
        const float cx = ay * bz - az * by, cy = az * bx - ax * bz, cz = ax * by - ay * bx;
        const float len = std::sqrt(cx * cx + cy * cy + cz * cz);
        // A degenerate triangle has no direction to give.
        if (!(len > 0.f) || !std::isfinite(len)) continue;
        for (int k = 0; k < 3; ++k) {
            In::Normal& n = m.normals[f.n[k]];
            // Dividing by the length gives each face the same weight, whatever its area.
            n.x += cx / len;
            n.y += cy / len;
            n.z += cz / len;
        }
    }
    // Normals (0,0,1) and (1,0,0) add up to (1,0,1), which becomes about (0.707, 0, 0.707). A sum
    // of zero, from opposite faces or no face, stays zero, since dividing it would give NaN.
    for (In::Normal& n : m.normals) {
        const float len = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        if (len > 0.f) {
            n.x /= len;
            n.y /= len;
            n.z /= len;
        }
    }
}

void Obj_file::groups_to_surfaces(std::vector<In::Surface>& out) const
{
    const Wavefront_mesh& m = *_mesh;
    out.clear();
    if (m.groups.empty()) {
        In::Surface s;
        s.name = "default";
        s.vertices = m.vertices;
        s.normals = m.normals;
        s.tex_coords = m.tex_coords;
        s.faces = m.faces;
        // The cast is needed because the method is const while owner is not. The piece must not
        // use owner once this loader is gone.
        s.owner = const_cast<Obj_file*>(this);
        out.push_back(s);
        return;
    }
    const int nb_faces = int(m.faces.size());
    for (const In::Group& g : m.groups) {
        In::Surface s;
        s.name = g.name;
        s.owner = const_cast<Obj_file*>(this);
        // 'r' is a copy, so the records keep their own numbers. In a group starting at face 10,
        // the range [12, 15) becomes [2, 5).
        for (In::Material_group r : g.assigned_mats) {
            r.start_face -= g.start_face;
            r.end_face -= g.start_face;
            s.assigned_mats.push_back(r);
        }
        // The piece takes the whole stretch between the smallest and largest number, unused
        // entries included, so one subtraction renumbers a corner. Faces using vertices 5, 9 and 7
        // get a copy of 5 to 9 and the numbers 0, 4 and 2.
        const Ranges rg = ranges_of(m.faces, g.start_face, g.end_face);
        for (int f = std::max(g.start_face, 0); f < std::min(g.end_face, nb_faces); ++f) {
            In::Face face = m.faces[f];
            for (int k = 0; k < 3; ++k) {
                face.v[k] = shifted(face.v[k], rg.v_min);
                // -1 must survive as "none"; shifting it would make it look like a real number.
                if (face.n[k] != -1) face.n[k] = shifted(face.n[k], rg.n_min);
                if (face.t[k] != -1) face.t[k] = shifted(face.t[k], rg.t_min);
            }
            s.faces.push_back(face);
        }
        // The lower bounds must be those subtracted above, so that the smallest number used lands
        // on entry 0.
        copy_range(m.vertices, rg.v_min, rg.v_max, s.vertices);
        copy_range(m.normals, rg.n_min, rg.n_max, s.normals);
        copy_range(m.tex_coords, rg.t_min, rg.t_max, s.tex_coords);
        out.push_back(s);
    }
}

namespace {

bool close_to(float p, float c)
{
    return p - 0.0001f < c && c < p + 0.00001f;
}

} // namespace

// Each corner is searched among the entries made so far, so the time grows with corners times
// entries and large groups are slow.
void Obj_file::groups_to_vertex_arrays(std::vector<In::Vertex_buffer>& out) const
{
    std::vector<In::Surface> surfaces;
    groups_to_surfaces(surfaces);
    out.clear();
    for (const In::Surface& s : surfaces) {
        In::Vertex_buffer b;
        b.name = s.name;
        b.owner = s.owner;
        b.assigned_mats = s.assigned_mats;
        // A surface where some corners lack a normal (texture coordinate) gives those corners
        // a zero one, so that entry e of every list belongs to the same corner.
        bool has_n = false, has_t = false;
        // This has to be known before the first corner is stored: normals and tex_coords get an
        // entry for each vertex or none at all.
        for (const In::Face& f : s.faces)
            for (int k = 0; k < 3; ++k) {
                has_n = has_n || f.n[k] != -1;
                has_t = has_t || f.t[k] != -1;
            }
        const int nv = int(s.vertices.size()), nn = int(s.normals.size()),
                  nt = int(s.tex_coords.size());
        for (const In::Face& f : s.faces) {
            // A face naming a vertex outside the surface has nothing to give.
            if (f.v[0] < 0 || f.v[0] >= nv || f.v[1] < 0 || f.v[1] >= nv || f.v[2] < 0 ||
                f.v[2] >= nv)
                continue;
            for (int k = 0; k < 3; ++k) {
                const In::Vert p = s.vertices[f.v[k]];
                In::Normal n;
                n.x = n.y = n.z = 0.f;
                // A number past the end of the list gives the zero normal too, like a missing one.
                if (f.n[k] >= 0 && f.n[k] < nn) n = s.normals[f.n[k]];
                In::Tex_coord t;
                t.u = t.v = 0.f;
                if (f.t[k] >= 0 && f.t[k] < nt) t = s.tex_coords[f.t[k]];
                // The first matching entry is reused. Two triangles 0, 1, 2 and 0, 2, 3 with
                // distinct positions and equal normals and texture coordinates at the shared
                // corners make 4 entries and the indices 0, 1, 2, 0, 2, 3.
                unsigned int e = 0;
                const unsigned int size = unsigned(b.vertices.size());
                for (; e < size; ++e) {
                    const In::Vert& q = b.vertices[e];
                    if (!close_to(p.x, q.x) || !close_to(p.y, q.y) || !close_to(p.z, q.z)) continue;
                    // Without the test, b.normals would be indexed while empty. Corners at one
                    // position with different normals stay apart, which preserves hard edges.
                    if (has_n) {
                        const In::Normal& o = b.normals[e];
                        if (!close_to(n.x, o.x) || !close_to(n.y, o.y) || !close_to(n.z, o.z))
                            continue;
                    }
                    if (has_t) {
                        const In::Tex_coord& o = b.tex_coords[e];
                        if (!close_to(t.u, o.u) || !close_to(t.v, o.v)) continue;
                    }
                    break;
                }
                // Reaching 'size' means nothing matched; as size was taken before the push, e is
                // also the position of the new entry.
                if (e == size) {
                    b.vertices.push_back(p);
                    if (has_n) b.normals.push_back(n);
                    if (has_t) b.tex_coords.push_back(t);
                }
                b.indices.push_back(e);
            }
        }
        out.push_back(b);
    }
}

} // namespace Loader
