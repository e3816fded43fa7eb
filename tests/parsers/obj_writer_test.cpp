/*
 * Fills an Obj_file with mesh records, runs one of its operations and compares the written text or
 * the changed records with exact expectations. Record numbers are zero-based in memory and
 * one-based in the text. Besides export_file and save_mtl, the tests cover set_mesh,
 * compute_normals and the two conversions from groups to surfaces and to vertex buffers. Two tests
 * start from OBJ text instead, which the Obj_file constructor reads.
 */
#include "parsers/obj_file.hpp"
#include "parsers/obj_surface.hpp"
#include "parsers/obj_vertex_buffer.hpp"
#include "parsers/obj_writer.hpp"

#include "parsers/abs_mesh.hpp"

#include "support/scratch_dir.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using Loader::Obj_file;
using Loader::Wavefront_mesh;
namespace In = Loader::In;

namespace {

In::Vert vert(float x, float y, float z)
{
    In::Vert v;
    v.x = x;
    v.y = y;
    v.z = z;
    return v;
}

// Builds a triangle, with -1 for a corner that has no normal or no texture coordinate. Normals are
// passed before texture coordinates, the reverse of the printed order: face(0, 1, 2, -1, -1, -1,
// 6, 7, 8) prints as "f 1/7/ 2/8/ 3/9/".
In::Face face(int a, int b, int c, int na = -1, int nb = -1, int nc = -1, int ta = -1, int tb = -1,
              int tc = -1)
{
    In::Face f;
    const int v[3] = {a, b, c}, n[3] = {na, nb, nc}, t[3] = {ta, tb, tc};
    for (int k = 0; k < 3; ++k) {
        f.v[k] = v[k];
        f.n[k] = n[k];
        f.t[k] = t[k];
    }
    return f;
}

// end is one past the last face: group("g1", 0, 2) holds faces 0 and 1, and equal bounds make a
// group without faces.
In::Group group(const std::string& name, int start, int end,
                std::vector<In::Material_group> mats = {})
{
    In::Group g;
    g.name = name;
    g.start_face = start;
    g.end_face = end;
    g.assigned_mats = mats;
    return g;
}

// The bounds count from the start of the mesh's face list, not from the start of the group. In a
// group over faces 1 and 2, range(0, 2, 3) gives material 0 to the second face only.
In::Material_group range(int mat, int start, int end)
{
    In::Material_group r;
    r.mat_idx = mat;
    r.start_face = start;
    r.end_face = end;
    return r;
}

// Reads in binary, so line ends are compared as written. A path that cannot be opened gives an
// empty string, just as an empty file does; exists() tells the two apart.
std::string slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// True for folders as well as files, since stat succeeds on both.
bool exists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// Gives each test its own scratch folder and its own Obj_file, because the framework builds a new
// fixture object for every test. _scratch is declared before _obj and is therefore destroyed after
// it.
class Obj_writer_test : public testing::Test
{
protected:
    // The folder's path has no final slash, so the tests put "/" before each file name.
    void SetUp() override { _dir = _scratch.folder(); }

    /// Writes a text file under the scratch folder and returns its path.
    std::string put(const std::string& name, const std::string& text)
    {
        const std::string p = _dir + "/" + name;
        // The stream is a temporary that closes at the end of this statement, so the text is on
        // disk before the path is returned.
        std::ofstream(p, std::ios::binary) << text;
        return p;
    }

    // Looks the mesh up again on each call, so a test need not hold a reference across a call that
    // changes the mesh.
    Wavefront_mesh& m() { return *_obj._mesh; }

    Scratch_dir _scratch;
    std::string _dir;
    Obj_file _obj;
};

std::string print(const In::Face& f)
{
    std::ostringstream s;
    s << f;
    return s.str();
}

std::string print(const In::Material& mat)
{
    std::ostringstream s;
    s << mat;
    return s.str();
}

// Compares vertices by their three coordinates, faces by their nine numbers, and groups by name,
// bounds and material ranges. Normals are compared by z, texture coordinates by u, and materials
// by name, Kd[1], Ns and map_Kd. The floats must be equal exactly, so the source text needs values
// that survive printing, such as 0.5.
void expect_same_records(const Wavefront_mesh& a, const Wavefront_mesh& b)
{
    // Each list's size is asserted before its loop, which keeps the index valid in b as well. A
    // failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_EQ(a.vertices.size(), b.vertices.size());
    for (size_t i = 0; i < a.vertices.size(); ++i) {
        EXPECT_EQ(a.vertices[i].x, b.vertices[i].x);
        EXPECT_EQ(a.vertices[i].y, b.vertices[i].y);
        EXPECT_EQ(a.vertices[i].z, b.vertices[i].z);
    }
    ASSERT_EQ(a.normals.size(), b.normals.size());
    for (size_t i = 0; i < a.normals.size(); ++i)
        EXPECT_EQ(a.normals[i].z, b.normals[i].z);
    ASSERT_EQ(a.tex_coords.size(), b.tex_coords.size());
    for (size_t i = 0; i < a.tex_coords.size(); ++i)
        EXPECT_EQ(a.tex_coords[i].u, b.tex_coords[i].u);
    ASSERT_EQ(a.faces.size(), b.faces.size());
    for (size_t i = 0; i < a.faces.size(); ++i)
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(a.faces[i].v[k], b.faces[i].v[k]) << "face " << i;
            EXPECT_EQ(a.faces[i].n[k], b.faces[i].n[k]) << "face " << i;
            EXPECT_EQ(a.faces[i].t[k], b.faces[i].t[k]) << "face " << i;
        }
    ASSERT_EQ(a.groups.size(), b.groups.size());
    for (size_t i = 0; i < a.groups.size(); ++i) {
        EXPECT_EQ(a.groups[i].name, b.groups[i].name);
        EXPECT_EQ(a.groups[i].start_face, b.groups[i].start_face);
        EXPECT_EQ(a.groups[i].end_face, b.groups[i].end_face);
        ASSERT_EQ(a.groups[i].assigned_mats.size(), b.groups[i].assigned_mats.size());
        for (size_t r = 0; r < a.groups[i].assigned_mats.size(); ++r) {
            EXPECT_EQ(a.groups[i].assigned_mats[r].mat_idx, b.groups[i].assigned_mats[r].mat_idx);
            EXPECT_EQ(a.groups[i].assigned_mats[r].start_face,
                      b.groups[i].assigned_mats[r].start_face);
            EXPECT_EQ(a.groups[i].assigned_mats[r].end_face, b.groups[i].assigned_mats[r].end_face);
        }
    }
    ASSERT_EQ(a.materials.size(), b.materials.size());
    for (size_t i = 0; i < a.materials.size(); ++i) {
        EXPECT_EQ(a.materials[i].name, b.materials[i].name);
        EXPECT_EQ(a.materials[i].Kd[1], b.materials[i].Kd[1]);
        EXPECT_EQ(a.materials[i].Ns, b.materials[i].Ns);
        EXPECT_EQ(a.materials[i].map_Kd, b.materials[i].map_Kd);
    }
}

} // namespace

// The form is chosen for each corner by itself, not once per face. In the last case corner 0 has
// normal 0 and prints "1//1", corner 1 has neither and prints "2", and corner 2 has texture
// coordinate 4 and prints "3/5/". Each corner is followed by a blank, the last one too.
TEST(Obj_writer_printers, face_corner_forms)
{
    EXPECT_EQ(print(face(0, 1, 2)), "f 1 2 3 \n");
    EXPECT_EQ(print(face(0, 1, 2, -1, -1, -1, 6, 7, 8)), "f 1/7/ 2/8/ 3/9/ \n");
    EXPECT_EQ(print(face(0, 1, 2, 3, 4, 5)), "f 1//4 2//5 3//6 \n");
    EXPECT_EQ(print(face(0, 1, 2, 0, 1, 2, 0, 1, 2)), "f 1/1/1 2/2/2 3/3/3 \n");
    EXPECT_EQ(print(face(0, 1, 2, 0, -1, -1, -1, -1, 4)), "f 1//1 2 3/5/ \n");
}

// A material with only a name, Kd[0] and Ns set shows the defaults of the other lines. Map lines
// appear only for maps that have a file name.
TEST(Obj_writer_printers, material_lines)
{
    In::Material mat;
    mat.name = "red";
    mat.Kd[0] = 0.8f;
    mat.Ns = 12.5f;
    EXPECT_EQ(print(mat), "newmtl red\nillum 4\nKd 0.8 0 0\nKa 0 0 0\nKs 0 0 0\nTf 1 1 1\n"
                          "Ni 0.5\nNs 12.5\n");
    mat.map_Bump = "b.png";
    // rfind cuts the text at its last "Ns", leaving that line and the map lines after it.
    EXPECT_EQ(print(mat).substr(print(mat).rfind("Ns")), "Ns 12.5\nbump b.png -bm 0\n");
    mat.map_Kd = "d.png";
    mat.map_Ka = "a.png";
    mat.map_Ks = "s.png";
    // bump was set first and still comes last: the order of the lines is fixed and does not follow
    // the order of assignment.
    EXPECT_EQ(print(mat).substr(print(mat).rfind("Ns")),
              "Ns 12.5\nmap_Kd d.png\nmap_Ka a.png\nmap_Ks s.png\nbump b.png -bm 0\n");
}

// Without groups the faces follow the records directly, with no further g line. The second face
// names normal 0 and texture coordinate 0 at each corner, hence "1/1/1 2/1/1 3/1/1".
TEST_F(Obj_writer_test, records_without_groups_write_v_vt_vn_then_faces)
{
    m().vertices = {vert(0, 0, 0), vert(1, 0, 0), vert(0, 1, 0)};
    In::Tex_coord t;
    t.u = 0.5f;
    t.v = 0.25f;
    m().tex_coords = {t};
    In::Normal n;
    n.z = 1.f;
    m().normals = {n};
    m().faces = {face(0, 1, 2), face(0, 1, 2, 0, 0, 0, 0, 0, 0)};
    const std::string path = _dir + "/plain.obj";
    ASSERT_TRUE(_obj.export_file(path));
    EXPECT_EQ(slurp(path), "g default\nv 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0.5 0.25\nvn 0 0 1\n"
                           "f 1 2 3 \nf 1/1/1 2/1/1 3/1/1 \n");
    // No materials means no library: neither an mtllib line in the OBJ nor a file beside it.
    EXPECT_FALSE(exists(_dir + "/plain.mtl"));
    // Exporting also records the path on the object, and _path keeps the folder with its final
    // slash.
    EXPECT_EQ(_obj._file_path, path);
    EXPECT_EQ(_obj._path, _dir + "/");
}

TEST_F(Obj_writer_test, empty_records_write_only_the_default_group)
{
    const std::string path = _dir + "/empty.obj";
    ASSERT_TRUE(_obj.export_file(path));
    EXPECT_EQ(slurp(path), "g default\n");
}

TEST_F(Obj_writer_test, group_numbers_name_the_vertices_they_meant)
{
    // The group uses vertices 4 to 7 only: every vertex is still written once, so the face
    // numbers 5 to 8 name the right ones.
    for (int i = 0; i < 8; ++i)
        m().vertices.push_back(vert(float(i), 0, 0));
    m().faces = {face(4, 5, 6), face(4, 6, 7)};
    m().groups = {group("g1", 0, 2)};
    const std::string path = _dir + "/g.obj";
    ASSERT_TRUE(_obj.export_file(path));
    EXPECT_EQ(slurp(path), "g default\nv 0 0 0\nv 1 0 0\nv 2 0 0\nv 3 0 0\nv 4 0 0\nv 5 0 0\n"
                           "v 6 0 0\nv 7 0 0\ng g1\nf 5 6 7 \nf 5 7 8 \n");
}

TEST_F(Obj_writer_test, group_without_faces_writes_its_name_only)
{
    m().groups = {group("lonely", 0, 0)};
    const std::string path = _dir + "/lonely.obj";
    ASSERT_TRUE(_obj.export_file(path));
    EXPECT_EQ(slurp(path), "g default\ng lonely\n");
}

// The library's name comes from the OBJ's own name with the extension replaced, and mtllib gives
// it without the folder. usemtl is written after the g line, just before the first face of its
// range.
TEST_F(Obj_writer_test, materials_go_to_an_mtl_beside_named_by_mtllib)
{
    In::Material mat;
    mat.name = "m0";
    m().materials = {mat};
    m().vertices = {vert(0, 0, 0), vert(1, 0, 0), vert(0, 1, 0)};
    m().faces = {face(0, 1, 2)};
    m().groups = {group("a", 0, 1, {range(0, 0, 1)})};
    ASSERT_TRUE(_obj.export_file(_dir + "/mesh.obj"));
    EXPECT_EQ(slurp(_dir + "/mesh.mtl"), print(mat));
    EXPECT_EQ(slurp(_dir + "/mesh.obj"), "mtllib mesh.mtl\ng default\nv 0 0 0\nv 1 0 0\n"
                                         "v 0 1 0\ng a\nusemtl m0\nf 1 2 3 \n");

    // A dot in a folder name does not move the library; a name without one gets ".mtl".
    ASSERT_EQ(mkdir((_dir + "/v1.2").c_str(), 0755), 0);
    ASSERT_TRUE(_obj.export_file(_dir + "/v1.2/model"));
    EXPECT_TRUE(exists(_dir + "/v1.2/model.mtl"));
    EXPECT_FALSE(exists(_dir + "/v1.mtl"));
    // The first 22 characters are the mtllib line of 16, its line end, and the 5 of "g def". That
    // is enough to show that mtllib names the file without its folder.
    EXPECT_EQ(slurp(_dir + "/v1.2/model").substr(0, 22), "mtllib model.mtl\ng def");
}

// A failed library does not fail the export. The mtllib line is left out, so the OBJ never points
// to a library that was not written.
TEST_F(Obj_writer_test, library_that_cannot_be_written_is_not_named)
{
    In::Material mat;
    mat.name = "m0";
    m().materials = {mat};
    ASSERT_EQ(mkdir((_dir + "/busy.mtl").c_str(), 0755), 0); // a folder where the MTL goes
    ASSERT_TRUE(_obj.export_file(_dir + "/busy.obj"));
    EXPECT_EQ(slurp(_dir + "/busy.obj"), "g default\n");
}

TEST_F(Obj_writer_test, faces_outside_groups_and_ranges_are_kept)
{
    In::Material mat;
    mat.name = "m0";
    m().materials = {mat};
    m().vertices = {vert(0, 0, 0), vert(1, 0, 0), vert(0, 1, 0)};
    m().faces = {face(0, 1, 2), face(1, 2, 0), face(2, 0, 1)};
    // Face 0 precedes every group; face 1 precedes the group's only range.
    m().groups = {group("a", 1, 3, {range(0, 2, 3)})};
    // Each face is written once and in list order, with the g and usemtl lines placed between
    // them. Group and range bounds are face numbers, so another order would change what they cover
    // when the file is read back.
    ASSERT_TRUE(_obj.export_file(_dir + "/k.obj"));
    EXPECT_EQ(slurp(_dir + "/k.obj"), "mtllib k.mtl\ng default\nv 0 0 0\nv 1 0 0\nv 0 1 0\n"
                                      "f 1 2 3 \ng a\nf 2 3 1 \nusemtl m0\nf 3 1 2 \n");
}

// A missing parent folder is not created, and the call returns false. With a writable path and no
// materials, save_mtl succeeds and leaves an empty file.
TEST_F(Obj_writer_test, unwritable_paths_fail)
{
    EXPECT_FALSE(_obj.export_file(_dir + "/no/such/dir/x.obj"));
    EXPECT_FALSE(_obj.save_mtl((_dir + "/no/such/dir/x.mtl").c_str()));
    EXPECT_TRUE(_obj.save_mtl((_dir + "/ok.mtl").c_str()));
    EXPECT_EQ(slurp(_dir + "/ok.mtl"), "");
}

// Covers in one file a quad before the first group, vertices shared by both groups, corners with
// and without normals and texture coordinates, and a change of material within a group. The
// library has to be on disk before src.obj is read, so it is put first.
TEST_F(Obj_writer_test, round_trip_of_two_groups_sharing_vertices_and_materials)
{
    put("lib.mtl", "newmtl red\nKd 1 0 0\nNs 10\nnewmtl blue\nKd 0 0 1\nmap_Kd blue.png\n");
    const std::string src = put("src.obj",
                                "mtllib lib.mtl\n"
                                "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 0.5 0.5 1\nv 2 2 2\n"
                                "vt 0 0\nvt 1 0\nvt 1 1\n"
                                "vn 0 0 1\nvn 0 0 -1\n"
                                "f 1 2 3 4\n" // before any group
                                "g top\nusemtl red\nf 1/1/1 2/2/1 5/3/1\nf 2//1 3//1 5//1\n"
                                "usemtl blue\nf 3/1/ 4/2/ 5/3/\n"
                                "g bottom\nf 4 1 5\nusemtl red\nf 1 4 3\n");
    Obj_file a(src);
    // The quad before "g top" makes no group of its own, so only the two named ones count.
    ASSERT_EQ(a._mesh->groups.size(), 2u);
    ASSERT_TRUE(a.export_file(_dir + "/out.obj"));
    Obj_file b(_dir + "/out.obj");
    expect_same_records(*a._mesh, *b._mesh);
    // Writing the second reading again gives the same bytes, but for the library's name.
    ASSERT_TRUE(b.export_file(_dir + "/again.obj"));
    const std::string out = slurp(_dir + "/out.obj"), again = slurp(_dir + "/again.obj");
    // rfind with position 0 can match only at the very start, so this tests for a prefix. The
    // comparison after it starts at the first line end and so skips the mtllib line, which differs
    // by design.
    EXPECT_EQ(out.rfind("mtllib out.mtl\n", 0), 0u);
    EXPECT_EQ(again.substr(again.find('\n')), out.substr(out.find('\n')));
    EXPECT_EQ(slurp(_dir + "/again.mtl"), slurp(_dir + "/out.mtl"));
}

// Sets one telling value in each kind of record, at differing positions, so that a mixed-up list,
// index or component would show. Numbers left unset in the triangle must arrive as -1.
TEST_F(Obj_writer_test, set_mesh_copies_an_abstract_mesh)
{
    Loader::Abs_mesh abs;
    abs._vertices.resize(3);
    abs._vertices[2].y = 7.f;
    abs._normals.resize(1);
    abs._normals[0].x = 1.f;
    abs._tex_coords.resize(2);
    abs._tex_coords[1].v = 0.5f;
    abs._triangles.resize(1);
    abs._triangles[0].v[1] = 2;
    abs._triangles[0].n[0] = 0;
    abs._triangles[0].t[2] = 1;
    abs._materials.resize(1);
    abs._materials[0].name = "m";
    abs._materials[0].Kd[2] = 0.25f;
    abs._materials[0].map_Bump = "b.png";
    abs._materials[0].Bm = 2.f;
    abs._groups.resize(1);
    abs._groups[0].name = "g";
    abs._groups[0].end_face = 1;
    abs._groups[0].assigned_mats.push_back(Loader::Material_group{0, 0, 1});
    // Four old vertices against three new ones: a size of 3 afterwards shows that set_mesh
    // replaces the list rather than appending to it.
    m().vertices = {vert(9, 9, 9), vert(9, 9, 9), vert(9, 9, 9), vert(9, 9, 9)};
    _obj.set_mesh(abs);
    ASSERT_EQ(m().vertices.size(), 3u);
    EXPECT_EQ(m().vertices[2].y, 7.f);
    EXPECT_EQ(m().normals[0].x, 1.f);
    EXPECT_EQ(m().tex_coords[1].v, 0.5f);
    EXPECT_EQ(m().faces[0].v[1], 2);
    EXPECT_EQ(m().faces[0].n[0], 0);
    EXPECT_EQ(m().faces[0].t[2], 1);
    EXPECT_EQ(m().faces[0].t[0], -1);
    EXPECT_EQ(m().materials[0].name, "m");
    EXPECT_EQ(m().materials[0].Kd[2], 0.25f);
    EXPECT_EQ(m().materials[0].map_Bump, "b.png");
    EXPECT_EQ(m().materials[0].Bm, 2.f);
    ASSERT_EQ(m().groups.size(), 1u);
    EXPECT_EQ(m().groups[0].assigned_mats[0].end_face, 1);
}

// With no normals at all, each vertex gets one under its own number, so the n of a corner equals
// its v. Both triangles run counter-clockwise seen from +z, so their cross products, and with them
// the four normals, point to (0, 0, 1).
TEST_F(Obj_writer_test, compute_normals_without_normal_numbers_gives_one_per_vertex)
{
    // A flat square in z = 0, counter-clockwise.
    m().vertices = {vert(0, 0, 0), vert(1, 0, 0), vert(1, 1, 0), vert(0, 1, 0)};
    m().faces = {face(0, 1, 2), face(0, 2, 3)};
    _obj.compute_normals();
    ASSERT_EQ(m().normals.size(), 4u);
    for (const In::Face& f : m().faces)
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(f.n[k], f.v[k]);
    for (const In::Normal& n : m().normals) {
        EXPECT_FLOAT_EQ(n.x, 0.f);
        EXPECT_FLOAT_EQ(n.y, 0.f);
        EXPECT_FLOAT_EQ(n.z, 1.f);
    }
    _obj.compute_normals(); // numbers present now: recomputed in place
    EXPECT_EQ(m().normals.size(), 4u);
    EXPECT_FLOAT_EQ(m().normals[2].z, 1.f);
}

TEST_F(Obj_writer_test, compute_normals_numbers_like_the_vertices_when_no_corner_has_one)
{
    // Normals that no face names are reused: corner k gets the normal of its vertex number.
    m().vertices = {vert(0, 0, 0), vert(1, 0, 0), vert(0, 1, 0)};
    // Two normals for three vertices: the list has to grow to 3, and the old x of 7 must be gone
    // once the normals are computed afresh.
    m().normals.resize(2);
    m().normals[1].x = 7.f;
    m().faces = {face(0, 1, 2)};
    _obj.compute_normals();
    ASSERT_EQ(m().normals.size(), 3u);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(m().faces[0].n[k], k);
        EXPECT_FLOAT_EQ(m().normals[k].z, 1.f);
        EXPECT_FLOAT_EQ(m().normals[k].x, 0.f);
    }
    // More normals than vertices: none is dropped, the unused ones end as zero.
    m().normals.resize(5);
    // The first call gave the corners their numbers. Setting them back to -1 brings back the state
    // in which no corner names a normal.
    for (int k = 0; k < 3; ++k)
        m().faces[0].n[k] = -1;
    _obj.compute_normals();
    ASSERT_EQ(m().normals.size(), 5u);
    EXPECT_EQ(m().faces[0].n[2], 2);
    EXPECT_EQ(m().normals[4].z, 0.f);
}

TEST_F(Obj_writer_test, pieces_of_a_file_with_extreme_numbers_stay_defined)
{
    // The numbers lie the whole int range apart: renumbering within the group must not
    // overflow, and nothing outside the lists is read.
    Obj_file o(put("big.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\ng a\nf 2147483647 -2147483648 1\n"
                              "f 1/2147483647/-2147483648 2/1/1 3//-2147483648\n"));
    std::vector<In::Surface> s;
    // Both conversions have to return normally with one entry for the group. The surface keeps
    // both triangles although their numbers name records that do not exist.
    o.groups_to_surfaces(s);
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].faces.size(), 2u);
    std::vector<In::Vertex_buffer> b;
    o.groups_to_vertex_arrays(b);
    ASSERT_EQ(b.size(), 1u);
    o.compute_normals();
    EXPECT_TRUE(o.export_file(_dir + "/big_out.obj"));
}

// When some corners already have normal numbers, the existing list keeps its places and the new
// normals go after it. With one old normal, vertex k gets number 1 + k, so vertex 2 gets 3 and
// vertex 3 gets 4.
TEST_F(Obj_writer_test, compute_normals_handles_mixed_faces_and_degenerate_triangles)
{
    m().vertices = {vert(0, 0, 0), vert(1, 0, 0), vert(0, 1, 0), vert(2, 0, 0)};
    In::Normal keep;
    keep.x = 5.f;
    m().normals = {keep};
    // Face 0 has normal numbers; face 1 has none; face 2 is degenerate (collinear).
    m().faces = {face(0, 1, 2, 0, 0, 0), face(0, 2, 1), face(0, 1, 3)};
    _obj.compute_normals();
    ASSERT_EQ(m().normals.size(), 5u); // the existing one, then one per vertex
    EXPECT_EQ(m().faces[0].n[0], 0);
    EXPECT_EQ(m().faces[1].n[0], 1);
    EXPECT_EQ(m().faces[1].n[1], 3);
    EXPECT_EQ(m().faces[2].n[2], 4);
    // Normal 0 keeps its number but not its value: the x of 5 gives way to the direction of face
    // 0. Face 1 has the same corners in reverse order, so its normals point to -z.
    EXPECT_FLOAT_EQ(m().normals[0].z, 1.f);
    EXPECT_FLOAT_EQ(m().normals[1].z, -1.f);
    // A collinear triangle has a cross product of zero length, and dividing by that length would
    // give NaN. Its normals have to stay finite.
    for (const In::Normal& n : m().normals) {
        EXPECT_TRUE(std::isfinite(n.x) && std::isfinite(n.y) && std::isfinite(n.z));
    }
    EXPECT_EQ(m().normals[4].x, 0.f); // only the degenerate face touches vertex 3
}

// Each surface holds only the span of records its faces use, and its numbers count from the start
// of that span. Group b uses vertices 2 to 5 and normals 1 to 2, so vertex 3 becomes 3 - 2 = 1 and
// normal 1 becomes 0, while -1 stays -1.
TEST_F(Obj_writer_test, groups_to_surfaces_renumbers_within_each_group)
{
    for (int i = 0; i < 6; ++i)
        m().vertices.push_back(vert(float(i), 0, 0));
    m().normals.resize(3);
    m().normals[2].y = 1.f;
    m().faces = {face(0, 1, 2), face(3, 4, 5, 1, 2, -1), face(2, 3, 4)};
    m().groups = {group("a", 0, 1), group("b", 1, 3, {range(0, 2, 3)}), group("e", 3, 3)};
    // Five entries beforehand, to show that the result is fitted to the three groups.
    std::vector<In::Surface> s(5);
    _obj.groups_to_surfaces(s);
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(s[0].name, "a");
    EXPECT_EQ(s[0].vertices.size(), 3u);
    EXPECT_EQ(s[0].owner, &_obj);
    EXPECT_TRUE(s[0].normals.empty());
    EXPECT_EQ(s[1].vertices.size(), 4u); // vertices 2 to 5
    EXPECT_EQ(s[1].vertices[0].x, 2.f);
    EXPECT_EQ(s[1].normals.size(), 2u); // normals 1 to 2
    EXPECT_EQ(s[1].normals[1].y, 1.f);
    EXPECT_EQ(s[1].faces[0].v[0], 1);
    EXPECT_EQ(s[1].faces[0].n[0], 0);
    EXPECT_EQ(s[1].faces[0].n[2], -1);
    EXPECT_EQ(s[1].faces[1].v[0], 0);
    // Material ranges move too: faces 2 to 3 of the mesh become 1 to 2 in a group that starts at
    // face 1.
    EXPECT_EQ(s[1].assigned_mats[0].start_face, 1);
    EXPECT_EQ(s[1].assigned_mats[0].end_face, 2);
    EXPECT_TRUE(s[2].faces.empty());
    EXPECT_TRUE(s[2].vertices.empty());

    // Without groups the whole mesh becomes one surface named "default", whose span starts at
    // vertex 0, so the numbers stay as they were.
    m().groups.clear();
    _obj.groups_to_surfaces(s);
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].name, "default");
    EXPECT_EQ(s[0].faces.size(), 3u);
    EXPECT_EQ(s[0].faces[1].v[0], 3);
}

// Copying leaves points and lines behind, by the copy constructor for a surface and by assignment
// for a vertex buffer. Code that needs them in a copy has to carry them over itself.
TEST(Obj_writer_records, surface_and_buffer_copies_drop_lines_and_points)
{
    In::Surface s;
    s.name = "s";
    s.points = {1, 2};
    s.lines.resize(1);
    s.faces.resize(2);
    In::Surface c(s);
    EXPECT_EQ(c.name, "s");
    EXPECT_EQ(c.faces.size(), 2u);
    EXPECT_TRUE(c.points.empty());
    EXPECT_TRUE(c.lines.empty());
    In::Vertex_buffer b;
    b.indices = {0, 1, 2};
    b.gl_lines.resize(1);
    In::Vertex_buffer d;
    d = b;
    EXPECT_EQ(d.indices.size(), 3u);
    EXPECT_TRUE(d.gl_lines.empty());
}

// Corners are merged by value, not by vertex number: three vertices at the same place become one
// entry that each index names. Lists for attributes that no corner has stay empty.
TEST_F(Obj_writer_test, vertex_arrays_merge_matching_corners)
{
    m().vertices = {vert(1, 1, 1), vert(1, 1, 1), vert(1, 1, 1)};
    m().faces = {face(0, 1, 2)};
    std::vector<In::Vertex_buffer> b;
    _obj.groups_to_vertex_arrays(b);
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0].vertices.size(), 1u);
    EXPECT_EQ(b[0].indices, (std::vector<unsigned>{0, 0, 0}));
    EXPECT_TRUE(b[0].normals.empty());
    EXPECT_TRUE(b[0].tex_coords.empty());

    // The window is lopsided: up to 0.0001 above an earlier entry matches, 0.00001 below
    // does not.
    m().vertices = {vert(1, 1, 1), vert(1.00005f, 1, 1), vert(0.99998f, 1, 1)};
    _obj.groups_to_vertex_arrays(b);
    // 1.00005 lies 0.00005 above entry 0 and joins it. 0.99998 lies 0.00002 below and becomes
    // entry 1. The result therefore depends on the order of the corners.
    EXPECT_EQ(b[0].indices, (std::vector<unsigned>{0, 0, 1}));
}

// One index addresses vertices, normals and texture coordinates alike, so once a corner in the
// group has an attribute, its list needs an entry for each vertex, also for corners without it.
TEST_F(Obj_writer_test, vertex_arrays_keep_lists_parallel_when_corners_mix_attributes)
{
    m().vertices = {vert(0, 0, 0), vert(1, 0, 0), vert(0, 1, 0)};
    In::Normal n;
    n.z = 1.f;
    m().normals = {n};
    In::Tex_coord t;
    t.u = 1.f;
    m().tex_coords = {t};
    m().faces = {face(0, 1, 2, 0, -1, 0, -1, 0, -1), face(0, 1, 2)};
    m().groups = {group("g", 0, 2, {range(0, 0, 2)})};
    std::vector<In::Vertex_buffer> b;
    _obj.groups_to_vertex_arrays(b);
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0].name, "g");
    EXPECT_EQ(b[0].owner, &_obj);
    ASSERT_EQ(b[0].assigned_mats.size(), 1u);
    EXPECT_EQ(b[0].vertices.size(), b[0].normals.size());
    EXPECT_EQ(b[0].vertices.size(), b[0].tex_coords.size());
    EXPECT_EQ(b[0].indices.size(), 6u);
    // Corners of face 1 have neither: vertex 1 (no normal, texture 0) differs from vertex 1
    // with neither, vertices 0 and 2 (normal 0, no texture) differ from them too.
    EXPECT_EQ(b[0].vertices.size(), 6u);
}
