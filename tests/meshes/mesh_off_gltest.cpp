/*
 * Builds meshes from OFF text, from index and position arrays and from a loader's mesh, then
 * checks the arrays, the exported text and the saved copy. Most tests go through a fixture that
 * writes the text to a scratch folder, constructs the mesh from that path while capturing both
 * output streams, and reads exported files back as strings. Refused input must leave an empty
 * mesh, while a file that can't be opened or created must end the process with code 1.
 */
#include "meshes/mesh.hpp"

#include "parsers/abs_mesh.hpp"

#include "support/scratch_dir.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Owns a scratch folder for each test. '_out' and '_err' hold what the latest build() printed, so
// they must be read before the next one replaces them.
class Mesh_off_test : public testing::Test
{
protected:
    void SetUp() override { _dir = _scratch.folder(); }

    std::string put(const std::string& name, const std::string& text)
    {
        const std::string p = _dir + "/" + name;
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before the path is handed to a reader.
        std::ofstream(p) << text;
        return p;
    }

    /// Builds a mesh from OFF text, keeping what it printed.
    std::unique_ptr<Mesh> build(const std::string& text)
    {
        const std::string p = put("in.off", text);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        // Construction does all the reading, so it has to happen between the start and the end of
        // both captures.
        std::unique_ptr<Mesh> m(new Mesh(p.c_str()));
        _err = testing::internal::GetCapturedStderr();
        _out = testing::internal::GetCapturedStdout();
        return m;
    }

    std::string slurp(const std::string& path)
    {
        std::ifstream in(path);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    std::string exported(const Mesh& m, bool reversed)
    {
        const std::string p = _dir + "/out.off";
        m.export_off(p.c_str(), reversed);
        return slurp(p);
    }

    Scratch_dir _scratch;
    std::string _dir, _out, _err;
};

// Copies three indices per triangle. A mesh without triangles has a null '_tri' and a count of 0,
// which gives an empty vector.
std::vector<int> tris(const Mesh& m)
{
    return std::vector<int>(m._tri, m._tri + 3 * m._nb_tri);
}

const std::string g_pentagon = "OFF\n5 1 0\n0 0 0\n1 0 0\n2 1 0\n1 2 0\n0 1 0\n5 0 1 2 3 4\n";

} // namespace

TEST_F(Mesh_off_test, pentagon_note_and_triangle_order)
{
    std::unique_ptr<Mesh> m = build(g_pentagon);
    ASSERT_TRUE(m->_is_initialized);
    // Searched for and not compared whole, because building a mesh prints other lines too, such as
    // the one from the normals.
    EXPECT_NE(_out.find("large face: 5at 0\n"), std::string::npos) << _out;
    // The polygon is cut in a zigzag from both ends: (0, 1, 4), then (3, 4, 1), then (1, 2, 3). A
    // face of n corners gives n - 2 triangles, and all of them keep the winding of the face.
    EXPECT_EQ(tris(*m), (std::vector<int>{0, 1, 4, 3, 4, 1, 1, 2, 3}));
    EXPECT_EQ(std::vector<int>(m->_unpacked_tri, m->_unpacked_tri + 9), tris(*m));
    EXPECT_EQ(m->_nb_quad, 0);
    // Without texture coordinates no vertex is split, so packed vertex i has one copy, at index i,
    // and the two index arrays are equal.
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(m->_is_connected[i]);
        EXPECT_EQ(m->_packed_vert_map[i].idx_data_unpacked, i);
        EXPECT_EQ(m->_packed_vert_map[i].nb_ocurrence, 1);
    }
    EXPECT_EQ(m->_size_unpacked_vert_array, 5);
    EXPECT_TRUE(m->_has_normals);
    EXPECT_FALSE(m->_has_tex_coords);
    EXPECT_EQ(m->_tex_coords, nullptr);
    EXPECT_FLOAT_EQ(m->_normals[2], 1.f); // flat in z = 0, counter-clockwise
}

TEST_F(Mesh_off_test, heptagon_with_one_counted_face_fits)
{
    std::string text = "OFF\n7 1 0\n";
    for (int i = 0; i < 7; ++i)
        text +=
            std::to_string(std::cos(i * 0.9f)) + " " + std::to_string(std::sin(i * 0.9f)) + " 0\n";
    std::unique_ptr<Mesh> m = build(text + "7 0 1 2 3 4 5 6\n");
    ASSERT_TRUE(m->_is_initialized);
    // The header announces one face but five triangles come out of it, so the number of triangles
    // can't be bounded by the header's face count.
    EXPECT_EQ(m->_nb_tri, 5);
    EXPECT_EQ(tris(*m), (std::vector<int>{0, 1, 6, 5, 6, 1, 1, 2, 5, 4, 5, 2, 2, 3, 4}));
}

TEST_F(Mesh_off_test, quads_are_kept_and_exported_in_both_orders)
{
    std::unique_ptr<Mesh> m =
        build("OFF\n6 2 0\n0 0 0 1 0 0 1 1 0 0 1 0 2 0 0 2 1 0\n4 0 1 2 3\n4 1 4 5 2\n");
    ASSERT_TRUE(m->_is_initialized);
    EXPECT_EQ(m->_nb_quad, 2);
    EXPECT_EQ(m->_nb_tri, 0);
    // No triangle means no array at all, not an array of length zero.
    EXPECT_EQ(m->_tri, nullptr);
    EXPECT_EQ(std::vector<int>(m->_unpacked_quad, m->_unpacked_quad + 8),
              (std::vector<int>{0, 1, 2, 3, 1, 4, 5, 2}));
    const std::string head = "OFF\n6 2 0\n0 0 0 \n1 0 0 \n1 1 0 \n0 1 0 \n2 0 0 \n2 1 0 \n";
    EXPECT_EQ(exported(*m, false), head + "4 0 1 2 3\n4 1 4 5 2\n");
    // Reversing turns the corner order within a face, 1 4 5 2 into 2 5 4 1. The faces keep their
    // order and the vertices are untouched.
    EXPECT_EQ(exported(*m, true), head + "4 3 2 1 0\n4 2 5 4 1\n");
}

TEST_F(Mesh_off_test, export_bytes_of_triangles_and_quads)
{
    std::unique_ptr<Mesh> m =
        build("OFF 5 2 9 0 0 0 1.5 0 0 1 1 0 0 1 0 -0.25 0.5 1e-7 3 0 1 2 4 0 2 3 4");
    ASSERT_TRUE(m->_is_initialized);
    const std::string head = "OFF\n5 2 0\n0 0 0 \n1.5 0 0 \n1 1 0 \n0 1 0 \n-0.25 0.5 1e-07 \n";
    EXPECT_EQ(exported(*m, false), head + "3 0 1 2\n4 0 2 3 4\n");
    EXPECT_EQ(exported(*m, true), head + "3 2 1 0\n4 4 3 2 0\n");
}

TEST_F(Mesh_off_test, exported_file_reads_back_the_same)
{
    std::unique_ptr<Mesh> a = build(g_pentagon);
    // A name other than in.off and out.off, so the export doesn't overwrite a file the fixture
    // helpers use.
    const std::string p = _dir + "/back.off";
    a->export_off(p.c_str(), false);
    testing::internal::CaptureStdout();
    Mesh b(p.c_str());
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(b._is_initialized);
    // The pentagon is exported as its three triangles, so the second reading has nothing to cut
    // and must find them in the same order. The coordinates are small whole numbers, which survive
    // the trip through text exactly.
    EXPECT_EQ(tris(b), tris(*a));
    EXPECT_EQ(std::vector<float>(b._vert, b._vert + 15),
              std::vector<float>(a->_vert, a->_vert + 15));
}

TEST_F(Mesh_off_test, centring_is_undone_by_export_and_kept_by_save)
{
    std::unique_ptr<Mesh> m = build("OFF\n4 2 0\n0 0 0\n4 0 0\n4 2 1\n0 2 1\n3 0 1 2\n3 0 2 3\n");
    ASSERT_TRUE(m->_is_initialized);
    const std::string before = exported(*m, false);
    m->center_and_resize(2.f);
    // The largest extent is 4 along x, so fitting it into 2 gives the scale 2 / 4.
    EXPECT_EQ(m->_scale, 0.5f);
    // The x of vertex 1: (4 - 2) * 0.5 = 1, with the centre at (2, 1, 0.5).
    EXPECT_FLOAT_EQ(m->_vert[3], 1.f);
    EXPECT_EQ(exported(*m, false), before);
    Loader::Abs_mesh abs;
    m->save(abs);
    ASSERT_EQ(abs._vertices.size(), 4u);
    // save() writes the centred positions: x of vertex 0 is (0 - 2) * 0.5 = -1, and z of vertex 2
    // is (1 - 0.5) * 0.5 = 0.25.
    EXPECT_FLOAT_EQ(abs._vertices[0].x, -1.f);
    EXPECT_FLOAT_EQ(abs._vertices[2].z, 0.25f);
}

TEST_F(Mesh_off_test, wrong_header_and_malformed_files_give_the_empty_mesh)
{
    const std::string cases[] = {
        "COFF\n3 1 0\n0 0 0 1 0 0 0 1 0\n3 0 1 2\n",
        "OFF\n3 1 0\n0 0 0 1 0 0 0 1 0\n3 0 1 5\n",
        "OFF\n3 2 0\n0 0 0 1 0 0 0 1 0\n3 0 1 2\n",
        "OFF\n-1 1 0\n",
        "OFF\n0 0 0\n",
    };
    for (const std::string& c : cases) {
        std::unique_ptr<Mesh> m = build(c);
        EXPECT_FALSE(m->_is_initialized) << c;
        EXPECT_EQ(m->_nb_vert, 0) << c;
        EXPECT_EQ(m->_vert, nullptr) << c;
        EXPECT_EQ(m->_size_unpacked_vert_array, -1) << c;
        EXPECT_FALSE(_err.empty()) << c;
    }
    // Builds the first case again because '_err' now holds the message of the last case in the
    // loop.
    EXPECT_EQ(build(cases[0])->_nb_tri, 0);
    EXPECT_EQ(_err, "this is not an OFF file\n");
}

TEST_F(Mesh_off_test, faces_without_any_and_unused_vertices_build)
{
    // The face "2 0 3" has too few corners to give a triangle and is dropped. Vertex 3 is named
    // there alone, so it counts as unconnected and its normal stays zero.
    std::unique_ptr<Mesh> m = build("OFF\n4 2 0\n0 0 0 1 0 0 0 1 0 5 5 5\n3 0 1 2\n2 0 3\n");
    ASSERT_TRUE(m->_is_initialized);
    EXPECT_EQ(m->_nb_tri, 1);
    EXPECT_FALSE(m->_is_connected[3]);
    EXPECT_EQ(m->_normals[9], 0.f);
    // Vertices without a face are still a valid mesh, unlike a file without vertices.
    std::unique_ptr<Mesh> none = build("OFF\n2 0 0\n0 0 0 1 1 1\n");
    ASSERT_TRUE(none->_is_initialized);
    EXPECT_EQ(exported(*none, false), "OFF\n2 0 0\n0 0 0 \n1 1 1 \n");
}

TEST_F(Mesh_off_test, array_constructor_ignores_a_remainder)
{
    testing::internal::CaptureStdout();
    // Four indices make one triangle and ten floats make three vertices. The leftover 7 would be
    // out of range and the leftover 9 is half a position, so both must be dropped.
    Mesh m(std::vector<int>{0, 1, 2, 7}, std::vector<float>{0, 0, 0, 1, 0, 0, 0, 1, 0, 9});
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(m._is_initialized);
    EXPECT_EQ(m._nb_vert, 3);
    EXPECT_EQ(m._nb_tri, 1);
    EXPECT_EQ(m._nb_quad, 0);
    EXPECT_EQ(m._size_unpacked_vert_array, 3);
    EXPECT_TRUE(m._is_connected[2]);
    EXPECT_EQ(m._edges.size(), 3u);
    EXPECT_TRUE(m._has_normals);
    EXPECT_FLOAT_EQ(m._normals[5], 1.f);
    EXPECT_EQ(m._unpacked_tri[2], 2);
}

TEST_F(Mesh_off_test, save_of_a_mesh_without_texture_coordinates_names_none)
{
    std::unique_ptr<Mesh> m = build(g_pentagon);
    Loader::Abs_mesh abs;
    abs._mesh_path = "keep/";
    // Entries put in beforehand show which fields save() leaves alone, the path and the raw
    // triangles, and which it replaces, the texture coordinates.
    abs._raw_tris.resize(2);
    abs._tex_coords.resize(4);
    m->save(abs);
    EXPECT_EQ(abs._mesh_path, "keep/");
    EXPECT_EQ(abs._raw_tris.size(), 2u);
    EXPECT_TRUE(abs._tex_coords.empty());
    EXPECT_EQ(abs._normals.size(), 5u);
    ASSERT_EQ(abs._triangles.size(), 3u);
    for (const Loader::Tri_face& f : abs._triangles)
        for (int k = 0; k < 3; ++k) {
            // -1 stands for no texture coordinate. The normals have one entry per vertex here, so
            // a corner uses the same index for both.
            EXPECT_EQ(f.t[k], -1);
            EXPECT_EQ(f.n[k], f.v[k]);
        }
    ASSERT_EQ(abs._groups.size(), 1u);
    EXPECT_EQ(abs._groups[0].name, "_");
    EXPECT_EQ(abs._groups[0].end_face, 3);
    EXPECT_TRUE(abs._groups[0].assigned_mats.empty());
    EXPECT_TRUE(abs._materials.empty());
}

TEST_F(Mesh_off_test, save_of_a_loaded_mesh_keeps_its_runs_and_loads_again)
{
    Loader::Abs_mesh in;
    in._vertices.resize(4);
    in._vertices[1].x = in._vertices[2].x = in._vertices[2].y = in._vertices[3].y = 1.f;
    in._tex_coords.resize(1);
    in._triangles.resize(2);
    const int faces[2][3] = {{0, 1, 2}, {0, 2, 3}};
    for (int f = 0; f < 2; ++f)
        for (int k = 0; k < 3; ++k) {
            in._triangles[f].v[k] = faces[f][k];
            // All six corners share the single texture coordinate, so the count checked after
            // saving comes from the mesh and not from this input.
            in._triangles[f].t[k] = 0;
        }
    in._materials.resize(2);
    in._materials[0].name = "a";
    in._materials[0].illum = 2;
    in._materials[1].name = "b";
    in._materials[1].Kd[1] = 0.5f;
    in._materials[1].map_Kd = "none.png";
    Loader::Group g;
    g.end_face = 2;
    g.assigned_mats = {{1, 0, 1}, {0, 1, 2}};
    in._groups = {g};
    Mesh m;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    ASSERT_TRUE(m.load(in));
    Loader::Abs_mesh out;
    m.save(out);
    ASSERT_EQ(out._groups.size(), 1u);
    EXPECT_EQ(out._groups[0].name, "_");
    EXPECT_EQ(out._groups[0].end_face, 2);
    ASSERT_EQ(out._groups[0].assigned_mats.size(), m._mat_grps_tri.size());
    for (size_t r = 0; r < m._mat_grps_tri.size(); ++r) {
        // Compared with the runs held by the mesh, not with the input, so the test doesn't depend
        // on the order in which load() arranges them.
        EXPECT_EQ(out._groups[0].assigned_mats[r].mat_idx, m._mat_grps_tri[r].mat_idx);
        EXPECT_EQ(out._groups[0].assigned_mats[r].start_face, m._mat_grps_tri[r].starting_idx);
    }
    ASSERT_EQ(out._materials.size(), m._materials.size());
    for (const Loader::Material& mat : out._materials)
        EXPECT_EQ(mat.illum, 4);
    EXPECT_EQ(out._materials[1].map_Kd, "none.png");
    EXPECT_EQ(out._materials[1].Kd[1], 0.5f);
    // One texture coordinate is written per unpacked vertex, which lets the unpacked index of a
    // corner serve directly as its texture index.
    EXPECT_EQ(out._tex_coords.size(), size_t(m._size_unpacked_vert_array));
    EXPECT_EQ(out._triangles[0].t[0], m._unpacked_tri[0]);
    Mesh again;
    EXPECT_TRUE(again.load(out));
    testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(again._nb_tri, 2);
}

TEST(Mesh_off_death, missing_file_ends_the_process)
{
    // The expression runs in a child process, so the exit doesn't stop the other tests. The empty
    // pattern accepts any error text.
    EXPECT_EXIT(Mesh("/nonexistent/dir/m.off"), testing::ExitedWithCode(1), "");
}

TEST_F(Mesh_off_test, export_that_cannot_be_created_ends_the_process)
{
    testing::internal::CaptureStdout();
    Mesh m(std::vector<int>{0, 1, 2}, std::vector<float>{0, 0, 0, 1, 0, 0, 0, 1, 0});
    testing::internal::GetCapturedStdout();
    // The death test runs again in a child process, with a scratch folder of its own.
    const std::string bad = _dir + "/no/such.off";
    EXPECT_EXIT(m.export_off(bad.c_str(), false), testing::ExitedWithCode(1),
                "Error creating file: .*/qv_test_.*/no/such.off");
}

TEST_F(Mesh_off_test, face_naming_a_vertex_twice_still_builds)
{
    // The triangle 0 0 1 has zero area, while the quad 0 1 1 2 repeats a corner but still covers a
    // triangle. Neither may put a NaN into the nine normal components.
    std::unique_ptr<Mesh> m = build("OFF\n3 2 0\n0 0 0 1 0 0 0 1 0\n3 0 0 1\n4 0 1 1 2\n");
    EXPECT_TRUE(m->_is_initialized);
    for (int i = 0; i < 9; ++i)
        EXPECT_TRUE(std::isfinite(m->_normals[i]));
}
