/*
 * Loads small hand-made meshes and checks what the build leaves in the arrays of Mesh, in its
 * OpenGL buffers and in the pixels of an off-screen target. The usual path is a record from the
 * fixture, altered where a case needs it, passed through load_quietly; the fields are then read
 * directly and the buffers through read_back. An OpenGL context must be current, since loading
 * fills buffers and several tests query GL state. The death tests match the text of failed
 * assertions, so they need a build with assertions on.
 */
#include "meshes/mesh.hpp"

#include "meshes/mesh_gl_fixture.hpp"
#include "utils/gl_utils/gltex2d.hpp"

#include <QColor>
#include <QImage>
#include <QTemporaryDir>

#include <cmath>
#include <memory>

using namespace Mesh_gl_fixture;

namespace {

// Returns the result of load and hands over what it printed when out is not null. Only stdout is
// captured, so a test interested in warnings captures stderr around the call. Google Test allows
// one capture per stream at a time: the caller must not be capturing stdout already.
bool load_quietly(Mesh& mesh, const Loader::Abs_mesh& abs, std::string* out = nullptr)
{
    testing::internal::CaptureStdout();
    const bool ok = mesh.load(abs);
    const std::string s = testing::internal::GetCapturedStdout();
    if (out) *out = s;
    return ok;
}

/// A square of two triangles, each its own group with material i.
Loader::Abs_mesh two_material_square(float tf0, float tf1)
{
    Loader::Abs_mesh m = square();
    m._materials.resize(2);
    for (int k = 0; k < 3; ++k) {
        m._materials[0].Tf[k] = tf0;
        m._materials[1].Tf[k] = tf1;
    }
    // One group covers both faces and its ranges split them. A range is material, first face, end
    // face with the end excluded: {1, 1, 2} gives face 1 to material 1.
    Loader::Group g;
    g.start_face = 0;
    g.end_face = 2;
    g.assigned_mats = {{0, 0, 1}, {1, 1, 2}};
    m._groups = {g};
    return m;
}

// One digit per run, in the order the runs are stored. The result can be read back only while
// material indices stay below 10.
std::string run_order(const Mesh& mesh)
{
    std::string s;
    for (const Mesh::Mat_grp& g : mesh._mat_grps_tri)
        s += std::to_string(g.mat_idx);
    return s;
}

} // namespace

TEST(Mesh, default_mesh)
{
    Mesh mesh;
    EXPECT_FALSE(mesh._is_initialized);
    // -1 until a first build, unlike the vertex count, which starts at 0.
    EXPECT_EQ(mesh._size_unpacked_vert_array, -1);
    EXPECT_TRUE(mesh._is_closed);
    EXPECT_TRUE(mesh._is_manifold);
    EXPECT_EQ(mesh._scale, 1.f);
    EXPECT_EQ(mesh._nb_vert, 0);
    EXPECT_EQ(mesh._vert, nullptr);
    EXPECT_EQ(mesh._vbo.size(), 0);
    mesh.draw(true, false); // draws nothing
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

// Each corner of the cube meets three sides with different normals, so it is split in three: 8 * 3
// = 24. The two triangles of a side share their normal and add no further vertices.
TEST(Mesh, cube_with_face_normals_has_24_unpacked_vertices)
{
    Mesh mesh;
    std::string out;
    ASSERT_TRUE(load_quietly(mesh, cube(true), &out));
    EXPECT_EQ(out, ""); // closed, normals given
    EXPECT_TRUE(mesh._is_initialized);
    EXPECT_EQ(mesh._nb_vert, 8);
    EXPECT_EQ(mesh._nb_tri, 12);
    EXPECT_EQ(mesh._nb_quad, 0);
    EXPECT_EQ(mesh._quad, nullptr);
    EXPECT_EQ(mesh._size_unpacked_vert_array, 24);
    EXPECT_TRUE(mesh._has_normals);
    EXPECT_FALSE(mesh._has_tex_coords);
    EXPECT_TRUE(mesh._is_closed);
    const std::vector<int> points = read_back<int>(mesh._index_bo_point, 8);
    // The point index is the first unpacked vertex of each corner. Blocks of three follow one
    // another, so corner 5 starts at 15.
    for (int v = 0; v < 8; ++v)
        EXPECT_EQ(points[v], 3 * v);

    // Every unpacked vertex holds its packed vertex's position.
    const std::vector<float> vbo = read_back<float>(mesh._vbo, 3 * 24);
    for (int v = 0; v < 8; ++v)
        for (int i = 0; i < 3; ++i)
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(vbo[3 * (3 * v + i) + k], mesh._vert[3 * v + k]);
    // Each of a corner's three unpacked vertices has one side's normal.
    const std::vector<float> normals = read_back<float>(mesh._normals_bo, 3 * 24);
    // Side normals lie along an axis, so their absolute components add up to exactly 1. A normal
    // blended from two sides, about (0.7, 0.7, 0), would give 1.4.
    for (int u = 0; u < 24; ++u)
        EXPECT_EQ(std::fabs(normals[3 * u]) + std::fabs(normals[3 * u + 1]) +
                      std::fabs(normals[3 * u + 2]),
                  1.f);
}

TEST(Mesh, cube_without_normals_gets_computed_ones)
{
    Mesh mesh;
    std::string out;
    ASSERT_TRUE(load_quietly(mesh, cube(false), &out));
    EXPECT_EQ(out, "normals :\n");
    // Without normal and texture numbers nothing tells the corners of a vertex apart, so there is
    // one unpacked vertex per packed one.
    EXPECT_EQ(mesh._size_unpacked_vert_array, 8);
    EXPECT_TRUE(mesh._has_normals);
    const std::vector<float> normals = read_back<float>(mesh._normals_bo, 3 * 8);
    // Corner 7 = (1, 1, 1): its normal points outwards along the diagonal.
    EXPECT_GT(normals[3 * 7], 0.f);
    // Six triangles meet here, two on each of three outward sides, so every component gets a
    // positive share. Testing the sign leaves the length of the normal open.
    EXPECT_GT(normals[3 * 7 + 1], 0.f);
    EXPECT_GT(normals[3 * 7 + 2], 0.f);
}

TEST(Mesh, colours_and_unused_vertex)
{
    Loader::Abs_mesh abs = square();
    abs._vertices.push_back({5, 5, 5}); // used by nobody
    Mesh mesh;
    ASSERT_TRUE(load_quietly(mesh, abs));
    // A vertex without faces still takes one unpacked place, so that its index in the point buffer
    // is valid.
    EXPECT_EQ(mesh._packed_vert_map[4].nb_ocurrence, 1);
    EXPECT_FALSE(mesh._is_connected[4]);
    // Offsets come in pairs, two per vertex. The second of a pair is the number of neighbours,
    // here that of vertex 4.
    EXPECT_EQ(mesh.get_edge_offset(2 * 4 + 1), 0);
    const int u = mesh._packed_vert_map[4].idx_data_unpacked;
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(mesh._normals[3 * u + k], 0.f);
    for (int k = 0; k < 2; ++k)
        EXPECT_EQ(mesh._tex_coords[2 * u + k], 0.f);
    EXPECT_TRUE(mesh._has_tex_coords);
    ASSERT_NE(mesh._tangents, nullptr);
    // Vertex 4 has no face to take a tangent from. Normalising a zero vector by its length would
    // put NaN here.
    for (int i = 0; i < 3 * mesh._size_unpacked_vert_array; ++i)
        EXPECT_TRUE(std::isfinite(mesh._tangents[i]));

    const int su = mesh._size_unpacked_vert_array;
    const std::vector<float> colors = read_back<float>(mesh._color_bo, 4 * su);
    const std::vector<float> points = read_back<float>(mesh._point_color_bo, 4 * su);
    for (int i = 0; i < su; ++i) {
        EXPECT_EQ(colors[4 * i], 1.f);
        EXPECT_EQ(colors[4 * i + 3], 0.99f);
        EXPECT_EQ(points[4 * i + 3], 1.f);
    }
    mesh.check_integrity();
}

// Runs come from groups, so a record without groups has none. A group that names no material still
// gives a run, which then needs a material to point at.
TEST(Mesh, groups_build_material_runs)
{
    Mesh mesh;
    Loader::Abs_mesh abs = square();
    ASSERT_TRUE(load_quietly(mesh, abs));
    EXPECT_TRUE(mesh._mat_grps_tri.empty());
    EXPECT_TRUE(mesh._materials.empty());
    EXPECT_FALSE(mesh._has_materials);

    // One group without material ranges: one run with the extra default material.
    abs._materials.resize(2);
    Loader::Group g;
    // The group covers both triangles, but its list of material ranges stays empty.
    g.end_face = 2;
    abs._groups = {g};
    Mesh grouped;
    ASSERT_TRUE(load_quietly(grouped, abs));
    EXPECT_TRUE(grouped._has_materials);
    ASSERT_EQ(grouped._mat_grps_tri.size(), 1u);
    // The default material is appended after the two imported ones, which puts it at index 2 and
    // makes three in all.
    EXPECT_EQ(grouped._mat_grps_tri[0].mat_idx, 2);
    EXPECT_EQ(grouped._mat_grps_tri[0].nb_face, 2);
    ASSERT_EQ(grouped._materials.size(), 3u);
    const Mesh::Material& def = grouped._materials[2];
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(def.Ka[k], 0.f);
        EXPECT_EQ(def.Kd[k], 0.f);
        EXPECT_EQ(def.Ks[k], 0.f);
        EXPECT_EQ(def.Tf[k], 1.f);
    }
    EXPECT_EQ(def.Ns, 0.5f);
}

TEST(Mesh, translucent_runs_are_drawn_last_in_order)
{
    struct Case
    {
        std::vector<float> tf; // one filter value per run (run i uses material i)
        const char* order;
    };
    // Opaque runs come first, and within each kind the order of the file is kept. The 0.999 case
    // shows that there is no tolerance: anything below 1 counts as translucent.
    const Case cases[] = {
        {{1.f, 0.5f, 1.f}, "021"},
        {{0.5f, 1.f, 0.5f}, "102"}, // T, O, T: opaque first, translucent in their order
        {{0.999f, 1.f}, "10"},
        {{1.f, 1.f}, "01"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.order);
        Loader::Abs_mesh abs;
        const int n = static_cast<int>(c.tf.size());
        for (int i = 0; i < n; ++i) {
            // Each triangle has three vertices of its own, so triangle i uses 3 * i to 3 * i + 2
            // and the runs share nothing but the mesh.
            abs._vertices.push_back({float(i), 0, 0});
            abs._vertices.push_back({float(i) + 1, 0, 0});
            abs._vertices.push_back({float(i), 1, 0});
            abs._triangles.push_back(tri(3 * i, 3 * i + 1, 3 * i + 2));
            Loader::Material mat;
            for (int k = 0; k < 3; ++k)
                mat.Tf[k] = c.tf[i];
            abs._materials.push_back(mat);
        }
        Loader::Group g;
        g.end_face = n;
        for (int i = 0; i < n; ++i)
            g.assigned_mats.push_back({i, i, i + 1});
        abs._groups = {g};
        Mesh mesh;
        ASSERT_TRUE(load_quietly(mesh, abs));
        EXPECT_EQ(run_order(mesh), c.order);
    }
}

TEST(Mesh, faces_are_sorted_by_material)
{
    // Triangle 0 uses material 1, triangle 1 material 0: they swap places.
    Loader::Abs_mesh abs = two_material_square(1.f, 1.f);
    abs._groups[0].assigned_mats = {{1, 0, 1}, {0, 1, 2}};
    Mesh mesh;
    ASSERT_TRUE(load_quietly(mesh, abs));
    // Face 0 is now the imported face 1, with corners 0, 2, 3.
    EXPECT_EQ(mesh._tri[0], 0);
    EXPECT_EQ(mesh._tri[1], 2);
    EXPECT_EQ(mesh._tri[2], 3);
    // The runs keep the order of the ranges, material 1 first; only their starting faces follow
    // the sorted list.
    EXPECT_EQ(mesh._mat_grps_tri[0].starting_idx, 1);
    EXPECT_EQ(mesh._mat_grps_tri[1].starting_idx, 0);
    // The adjacency is made from the faces where they end up.
    auto has = [](const int* tri, int v) { return tri[0] == v || tri[1] == v || tri[2] == v; };
    // Vertex 1 shows the point: only imported face 0 uses it, and that face is now face 1. A list
    // made before the swap would still say 0, which is (0, 2, 3).
    for (int v = 0; v < mesh._nb_vert; ++v)
        for (int f : mesh._tri_list_per_vert[v])
            EXPECT_TRUE(has(mesh._tri + 3 * f, v)) << "vertex " << v << ", face " << f;
    for (int u = 0; u < mesh._size_unpacked_vert_array; ++u)
        for (int f : mesh._tri_list_per_unpacked_vert[u])
            EXPECT_TRUE(has(mesh._unpacked_tri + 3 * f, u)) << "unpacked " << u << ", face " << f;
}

TEST(Mesh, shininess_is_clamped)
{
    // 128 is the largest shininess fixed-function OpenGL accepts. NaN has its own case because
    // each ordered comparison with it is false, so a clamp written the other way round could let
    // it through.
    const float cases[][2] = {{200.f, 128.f}, {-3.f, 0.f}, {NAN, 0.f}, {40.f, 40.f}};
    for (const auto& c : cases) {
        Loader::Abs_mesh abs = two_material_square(1.f, 1.f);
        abs._materials[0].Ns = c[0];
        Mesh mesh;
        ASSERT_TRUE(load_quietly(mesh, abs));
        EXPECT_EQ(mesh._materials[0].Ns, c[1]) << c[0];
    }
}

TEST(Mesh, texture_maps_load_from_the_mesh_directory)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QImage img(4, 2, QImage::Format_ARGB32);
    img.fill(QColor(255, 0, 0));
    ASSERT_TRUE(img.save(dir.path() + "/kd.png"));

    Loader::Abs_mesh abs = two_material_square(1.f, 1.f);
    // The directory is put directly in front of the map name, so it has to end with a slash.
    abs._mesh_path = dir.path().toStdString() + "/";
    abs._materials[0].map_Kd = "kd.png";
    abs._materials[1].map_Bump = "kd.png";
    abs._materials[1].map_Ka = "missing.png";
    Mesh mesh;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(load_quietly(mesh, abs));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(mesh._materials[0].map_Kd, nullptr);
    EXPECT_EQ(mesh._materials[0].file_path_Kd, "kd.png");
    EXPECT_NE(mesh._materials[1].map_Bump, nullptr);
    // A missing picture does not make load fail: the texture stays null, the name is kept and a
    // warning goes to stderr.
    EXPECT_EQ(mesh._materials[1].map_Ka, nullptr);
    EXPECT_EQ(mesh._materials[1].file_path_Ka, "missing.png");
    EXPECT_TRUE(mesh._has_bumpmap);
    EXPECT_NE(err.find(abs._mesh_path + "missing.png does not exists"), std::string::npos);
}

TEST(Mesh, map_name_is_used_as_given_without_a_mesh_directory)
{
    QTemporaryDir dir;
    QImage img(2, 2, QImage::Format_ARGB32);
    img.fill(QColor(0, 0, 255));
    const std::string name = dir.path().toStdString() + "/kd.png";
    ASSERT_TRUE(img.save(QString::fromStdString(name)));
    Loader::Abs_mesh abs = two_material_square(1.f, 1.f);
    // The mesh directory is left unset, so the map name carries the full path and has to be opened
    // and stored unchanged.
    abs._materials[0].map_Kd = name;
    Mesh mesh;
    ASSERT_TRUE(load_quietly(mesh, abs));
    EXPECT_NE(mesh._materials[0].map_Kd, nullptr);
    EXPECT_EQ(mesh._materials[0].file_path_Kd, name);
}

// Goes from a textured open square to a plain closed cube and back, so that flags, textures and
// arrays set by one load would be noticed if they lasted into the next.
TEST(Mesh, loading_twice_replaces_everything)
{
    QTemporaryDir dir;
    QImage img(2, 2, QImage::Format_ARGB32);
    img.fill(QColor(0, 255, 0));
    ASSERT_TRUE(img.save(dir.path() + "/t.png"));
    Loader::Abs_mesh abs = two_material_square(1.f, 0.5f);
    abs._mesh_path = dir.path().toStdString() + "/";
    abs._materials[0].map_Kd = "t.png";

    Mesh mesh;
    ASSERT_TRUE(load_quietly(mesh, abs));
    EXPECT_FALSE(mesh._is_closed);
    ASSERT_TRUE(load_quietly(mesh, cube(true))); // textures and arrays of the first released
    EXPECT_FALSE(mesh._has_materials);
    EXPECT_FALSE(mesh._has_bumpmap);
    EXPECT_TRUE(mesh._is_closed);
    EXPECT_EQ(mesh._size_unpacked_vert_array, 24);
    EXPECT_EQ(mesh._nb_tri, 12);
    EXPECT_TRUE(mesh._materials.empty());
    EXPECT_TRUE(mesh._mat_grps_tri.empty());
    EXPECT_FALSE(mesh._has_tex_coords);
    // The square has texture coordinates and therefore tangents, the cube has neither. A pointer
    // left from the first load would not be null.
    EXPECT_EQ(mesh._tangents, nullptr);
    ASSERT_TRUE(load_quietly(mesh, abs));
    EXPECT_EQ(mesh._materials.size(), 3u);
}

TEST(Mesh, refuses_an_unbuildable_record)
{
    Mesh mesh;
    ASSERT_TRUE(load_quietly(mesh, square()));
    Loader::Abs_mesh bad = square();
    // The square has vertices 0 to 3, so index 9 names none.
    bad._triangles[1].v[2] = 9;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(mesh.load(bad));
    // rfind with start position 0 can only match at the very beginning, so a result of 0 means
    // that the text starts with the prefix.
    EXPECT_EQ(testing::internal::GetCapturedStderr().rfind("WARNING: ", 0), 0u);
    EXPECT_TRUE(mesh._is_initialized); // the previous content stays
    // The record has to be checked before anything is released, otherwise a refused load would
    // leave the mesh half empty.
    EXPECT_EQ(mesh._nb_tri, 2);
    Mesh empty;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(empty.load(Loader::Abs_mesh()));
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(empty._is_initialized);
}

TEST(Mesh, free_mesh_data_keeps_counts)
{
    Mesh mesh;
    ASSERT_TRUE(load_quietly(mesh, cube(true)));
    mesh.free_mesh_data();
    EXPECT_FALSE(mesh._is_initialized);
    EXPECT_EQ(mesh._vert, nullptr);
    EXPECT_EQ(mesh._tri, nullptr);
    EXPECT_EQ(mesh._1st_ring_list, nullptr);
    EXPECT_EQ(mesh._packed_vert_map, nullptr);
    EXPECT_TRUE(mesh._edges.empty());
    EXPECT_TRUE(mesh._tri_list_per_vert.empty());
    // The counts outlive the arrays, so a nonzero _nb_vert does not mean that _vert can be read;
    // _is_initialized tells.
    EXPECT_EQ(mesh._nb_vert, 8);
    EXPECT_EQ(mesh._nb_tri, 12);
    EXPECT_EQ(mesh._size_unpacked_vert_array, 24);
    mesh.draw(true, false); // not initialised: nothing
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

TEST(Mesh, copy_is_consistent)
{
    Loader::Abs_mesh abs = two_material_square(1.f, 0.5f);
    Mesh mesh;
    ASSERT_TRUE(load_quietly(mesh, abs));
    const Mesh copy(mesh);
    EXPECT_TRUE(copy._is_initialized);
    EXPECT_EQ(copy._size_unpacked_vert_array, mesh._size_unpacked_vert_array);
    // The copy has its own arrays and its own buffer objects, so either mesh can be changed or
    // destroyed without touching the other.
    EXPECT_NE(copy._vert, mesh._vert);
    EXPECT_NE(copy._vbo.get_id(), mesh._vbo.get_id());
    EXPECT_EQ(copy._edges.size(), mesh._edges.size());
    EXPECT_EQ(copy._edge_list_per_vert.size(), mesh._edge_list_per_vert.size());
    // No materials, so no runs that would name them.
    EXPECT_FALSE(copy._has_materials);
    EXPECT_TRUE(copy._materials.empty());
    EXPECT_TRUE(copy._mat_grps_tri.empty());
    EXPECT_EQ(read_back<float>(copy._vbo, 3 * copy._size_unpacked_vert_array),
              read_back<float>(mesh._vbo, 3 * mesh._size_unpacked_vert_array));
    EXPECT_EQ(read_back<int>(copy._index_bo_tri, 6), read_back<int>(mesh._index_bo_tri, 6));
}

TEST(Mesh_death, copying_an_unbuilt_mesh_stops)
{
    const Mesh empty;
    // The statement runs in a child process, and the pattern is searched in what that process
    // writes to stderr.
    EXPECT_DEATH(Mesh copy(empty), "_vert != 0");
}

TEST(Mesh, colour_writers)
{
    Mesh never_loaded;
    never_loaded.set_color_bo(1, 0, 0, 1); // returns at once
    never_loaded.set_point_color_bo(1, 0, 0, 1);
    EXPECT_EQ(never_loaded._color_bo.size(), 0);
    EXPECT_EQ(never_loaded._point_color_bo.size(), 0);

    Mesh mesh;
    ASSERT_TRUE(load_quietly(mesh, cube(true)));
    mesh.set_color_bo(0.25f, 0.5f, 0.75f, 1.f);
    const std::vector<float> c = read_back<float>(mesh._color_bo, 4 * 24);
    // The green value of the last unpacked vertex: the fill has to reach the end of the buffer,
    // not just the 8 packed vertices.
    EXPECT_EQ(c[4 * 23 + 1], 0.5f);
    EXPECT_EQ(mesh._color_bo.size(), 4 * 24);

    // With an index, the colour goes to one packed vertex, which means to all of its unpacked
    // copies: three for a cube corner.
    mesh.set_point_color_bo(2, 0.f, 0.f, 0.f, 0.5f);
    EXPECT_EQ(get_int(GL_ARRAY_BUFFER_BINDING), 0);
    const std::vector<float> p = read_back<float>(mesh._point_color_bo, 4 * 24);
    int changed = 0;
    for (int u = 0; u < 24; ++u) {
        // Alpha 0.5 marks the vertices just written, since the load left every point colour with
        // alpha 1.
        if (p[4 * u + 3] == 0.5f) {
            ++changed;
            EXPECT_GE(u, mesh._packed_vert_map[2].idx_data_unpacked);
            EXPECT_LT(u, mesh._packed_vert_map[2].idx_data_unpacked +
                             mesh._packed_vert_map[2].nb_ocurrence);
        }
    }
    EXPECT_EQ(changed, mesh._packed_vert_map[2].nb_ocurrence);
}

TEST(Mesh, draw_leaves_buffers_unbound_and_arrays_disabled)
{
    Mesh mesh;
    ASSERT_TRUE(load_quietly(mesh, square()));
    // Both ways of drawing must leave the same clean state, as whatever is drawn next would
    // otherwise read from the buffers of this mesh.
    for (bool color : {false, true}) {
        SCOPED_TRACE(color);
        Offscreen target;
        mesh.draw(color, false);
        EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
        EXPECT_EQ(get_int(GL_ARRAY_BUFFER_BINDING), 0);
        EXPECT_EQ(get_int(GL_ELEMENT_ARRAY_BUFFER_BINDING), 0);
        EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
        EXPECT_FALSE(glIsEnabled(GL_NORMAL_ARRAY));
        EXPECT_FALSE(glIsEnabled(GL_COLOR_ARRAY));
    }
    Offscreen target;
    mesh.draw_points();
    mesh.enable_client_state();
    // The square has texture coordinates, so their array is switched on too and must be switched
    // off again by the matching call.
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_COORD_ARRAY));
    mesh.disable_client_state();
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_COORD_ARRAY));
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
    EXPECT_EQ(get_int(GL_ARRAY_BUFFER_BINDING), 0);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

TEST(Mesh, drawn_pixel_with_and_without_colour_array)
{
    Mesh mesh;
    ASSERT_TRUE(load_quietly(mesh, square()));
    Offscreen target;
    // With the colour array off, OpenGL uses the current colour for every vertex.
    glColor4f(1.f, 0.f, 0.f, 1.f);
    mesh.draw(false, false); // current colour
    expect_pixel(target.centre(), {255, 0, 0, 255});

    target.clear();
    mesh.draw(true, false); // (1, 1, 1, 0.99) per vertex
    // Alpha 0.99 * 255 = 252.45 is stored as 252, which tells this result from the point colours
    // with alpha 1.
    expect_pixel(target.centre(), {255, 255, 255, 252});

    target.clear();
    mesh.set_point_color_bo(0.f, 0.f, 1.f, 1.f);
    mesh.draw(true, true); // point colours
    expect_pixel(target.centre(), {0, 0, 255, 255});
}

TEST(Mesh_death, index_checks)
{
    Mesh mesh;
    ASSERT_TRUE(load_quietly(mesh, square()));
    EXPECT_DEATH(mesh.set_point_color_bo(-1, 0, 0, 0, 0), "i >= 0");
    // The square has 4 vertices, so 4 is the first index past the end, and 2 * 4 the first offset
    // past the end.
    EXPECT_DEATH(mesh.set_point_color_bo(4, 0, 0, 0, 0), "i < _nb_vert");
    EXPECT_DEATH(mesh.get_edge(mesh._nb_neigh), "i < _nb_neigh");
    EXPECT_DEATH(mesh.get_edge_offset(-1), "i >= 0");
    // The pattern is a regular expression, so the star has to be escaped, as do the bars below.
    EXPECT_DEATH(mesh.get_edge_offset(2 * 4), "i < _nb_vert\\*2");
    EXPECT_DEATH(mesh.pair_from_quad(0, 0, 2), "n == 1 \\|\\| n == 0");
}

TEST(Mesh, points_and_debug_edges_reach_the_pixels)
{
    // Sixteen pixels span -1 to 1, so each is 1/8 wide. The pixel just right of the middle covers
    // 0 to 1/8, with its centre at 1/16.
    const float c = 1.f / 16.f; // centre of the middle pixel of the 16 x 16 target
    Loader::Abs_mesh points;
    points._vertices = {{c, c, 0}, {0.5f, c, 0}, {c, 0.5f, 0}};
    points._triangles = {tri(0, 1, 2)};
    Mesh mesh;
    ASSERT_TRUE(load_quietly(mesh, points));
    Offscreen target;
    // Texturing is switched on beforehand to check that draw_points gives it back as it was.
    glEnable(GL_TEXTURE_2D);
    mesh.draw_points(); // white point colours
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    glDisable(GL_TEXTURE_2D);
    expect_pixel(target.centre(), {255, 255, 255, 255});
    EXPECT_EQ(get_int(GL_ELEMENT_ARRAY_BUFFER_BINDING), 0);
    EXPECT_FALSE(glIsEnabled(GL_COLOR_ARRAY));

    Loader::Abs_mesh line;
    // The first edge runs level through the pixel centre. The other two climb to (c, 1) well away
    // from it, so they cannot colour the pixel in its place.
    line._vertices = {{-1, c, 0}, {1, c, 0}, {c, 1, 0}};
    line._triangles = {tri(0, 1, 2)};
    Mesh edges;
    ASSERT_TRUE(load_quietly(edges, line));
    target.clear();
    glColor4f(0, 1, 0, 1);
    edges.debug_draw_edges(); // edge (0, 1) crosses the middle pixel
    expect_pixel(target.centre(), {0, 255, 0, 255});
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}
