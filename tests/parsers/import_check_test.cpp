/*
 * Runs small hand-made meshes through check_import and is_buildable and compares the faces,
 * material runs and warnings that come out. mesh_with() and group() make the input, check() runs
 * the check with stderr captured, and runs() turns the resulting groups into a short text. The
 * check repairs the mesh in place: it drops faces with bad indices, fills gaps and removes
 * overlaps between runs, and returns false when no face or vertex is left to build from. The last
 * test passes bare counts to fits_index_type, so no huge mesh is needed.
 */
#include "parsers/import_check.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

using Loader::Abs_mesh;

// Sets the vertex indices only. The normal and texture indices keep the defaults of Tri_face,
// which the check accepts, and tests that need others set them afterwards.
Loader::Tri_face tri(int a, int b, int c)
{
    Loader::Tri_face f;
    f.v[0] = a;
    f.v[1] = b;
    f.v[2] = c;
    return f;
}

/// Four vertices, the given faces, one material.
Abs_mesh mesh_with(std::vector<Loader::Tri_face> faces)
{
    // The sizes fix what counts as valid: vertex indices 0 to 3, and only 0 for a normal, a
    // texture coordinate or a material.
    Abs_mesh m;
    m._vertices.resize(4);
    m._normals.resize(1);
    m._tex_coords.resize(1);
    m._materials.resize(1);
    m._triangles = std::move(faces);
    return m;
}

// Ranges are half-open: group(0, 2) holds faces 0 and 1, and the next group starts at 2. The same
// goes for the material runs inside it.
Loader::Group group(int start, int end, std::vector<Loader::Material_group> mats = {})
{
    Loader::Group g;
    g.start_face = start;
    g.end_face = end;
    g.name = "g";
    g.assigned_mats = std::move(mats);
    return g;
}

/// (material, start, end) of every run the build will make, in order.
std::string runs(const Abs_mesh& m)
{
    // A group without materials is written as "D" with its whole range. One with materials shows
    // only its runs, so a face they leave out appears as a gap in the numbers.
    std::string s;
    for (const Loader::Group& g : m._groups) {
        if (g.assigned_mats.empty())
            s += "D[" + std::to_string(g.start_face) + "," + std::to_string(g.end_face) + ")";
        for (const Loader::Material_group& r : g.assigned_mats)
            s += std::to_string(r.mat_idx) + "[" + std::to_string(r.start_face) + "," +
                 std::to_string(r.end_face) + ")";
    }
    return s;
}

bool check(Abs_mesh& m, std::string& err)
{
    // Captured for every call, so a test can also assert that the check stayed silent. The text
    // replaces what 'err' held before.
    testing::internal::CaptureStderr();
    const bool ok = Loader::check_import(m);
    err = testing::internal::GetCapturedStderr();
    return ok;
}

} // namespace

TEST(Import_check, valid_mesh_is_left_alone)
{
    Abs_mesh m = mesh_with({tri(0, 1, 2), tri(0, 2, 3)});
    m._triangles[0].n[1] = 0;
    m._triangles[1].t[2] = 0;
    // Together the two groups cover faces 0 and 1 once each, without gap or overlap, so nothing
    // has to be changed.
    m._groups = {group(0, 1), group(1, 2, {{0, 1, 2}})};
    EXPECT_TRUE(Loader::is_buildable(m));
    std::string err;
    EXPECT_TRUE(check(m, err));
    EXPECT_EQ(err, "");
    EXPECT_EQ(m._triangles.size(), 2u);
    EXPECT_EQ(runs(m), "D[0,1)0[1,2)");
    EXPECT_EQ(m._groups[1].name, "g");
}

TEST(Import_check, refuses_meshes_without_vertices_or_faces)
{
    std::string err;
    Abs_mesh empty;
    EXPECT_FALSE(check(empty, err));
    // rfind with position 0 can match only at the very start, so this tests that the text begins
    // with the warning.
    EXPECT_EQ(err.rfind("WARNING: ", 0), 0u);
    EXPECT_FALSE(Loader::is_buildable(empty));

    Abs_mesh no_faces = mesh_with({});
    EXPECT_FALSE(check(no_faces, err));
    EXPECT_EQ(err.rfind("WARNING: ", 0), 0u);

    // One face repeats vertex 0 and the other refers to vertex 9 of 4. Both are dropped, and a
    // mesh left without faces is refused.
    Abs_mesh only_bad_faces = mesh_with({tri(0, 0, 1), tri(0, 1, 9)});
    EXPECT_FALSE(check(only_bad_faces, err));
    EXPECT_NE(err.find("WARNING: 2 face(s)"), std::string::npos);
}

TEST(Import_check, drops_invalid_faces_with_one_warning)
{
    struct Case
    {
        const char* what;
        Loader::Tri_face face;
    };
    std::vector<Case> cases;
    cases.push_back({"vertex past the end", tri(0, 1, 4)});
    cases.push_back({"negative vertex", tri(-1, 1, 2)});
    cases.push_back({"vertex twice", tri(1, 2, 1)});
    // The vertices are valid from here on, so only the one normal or texture index changed can be
    // the reason for the drop.
    Loader::Tri_face f = tri(0, 1, 2);
    f.n[2] = 1;
    cases.push_back({"normal past the end", f});
    f = tri(0, 1, 2);
    f.n[0] = -2;
    cases.push_back({"negative normal", f});
    f = tri(0, 1, 2);
    f.t[1] = 1;
    cases.push_back({"texture past the end", f});
    f = tri(0, 1, 2);
    f.t[1] = -5;
    cases.push_back({"negative texture", f});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The bad face sits between two good ones, so the last must move from index 2 to 1. Its
        // first vertex, 1, tells it from the face at index 0.
        Abs_mesh m = mesh_with({tri(0, 1, 2), c.face, tri(1, 2, 3)});
        EXPECT_FALSE(Loader::is_buildable(m));
        std::string err;
        ASSERT_TRUE(check(m, err));
        EXPECT_EQ(err, "WARNING: 1 face(s) with out-of-range, negative or repeated vertex "
                       "indices dropped\n");
        ASSERT_EQ(m._triangles.size(), 2u);
        EXPECT_EQ(m._triangles[1].v[0], 1);
        EXPECT_TRUE(Loader::is_buildable(m));
    }
}

TEST(Import_check, dropping_renumbers_the_ranges)
{
    // Faces 1 and 3 are dropped; the ranges shift with the kept faces.
    Abs_mesh m = mesh_with({tri(0, 1, 2), tri(0, 0, 0), tri(1, 2, 3), tri(0, 1, 7), tri(0, 2, 3)});
    // Faces 0, 2 and 4 stay and become 0, 1 and 2. The first group held 0 and 1 and shrinks to
    // [0,1); the second held 2, 3 and 4, loses 3 and becomes [1,3).
    m._groups = {group(0, 2), group(2, 5, {{0, 2, 5}})};
    std::string err;
    ASSERT_TRUE(check(m, err));
    EXPECT_NE(err.find("WARNING: 2 face(s)"), std::string::npos);
    ASSERT_EQ(m._triangles.size(), 3u);
    EXPECT_EQ(runs(m), "D[0,1)0[1,3)");
    EXPECT_TRUE(Loader::is_buildable(m));
}

TEST(Import_check, coverage_table)
{
    struct Case
    {
        const char* what;
        std::vector<Loader::Group> groups;
        const char* expected;
    };
    // All rows have 4 faces and one material, index 0. Faces not covered get a default run of
    // their own. In the overlap row the second range keeps only face 3, and as its material is the
    // same the result reads 0[0,4). A range from -3 to 9 is cut to [0,4).
    const std::vector<Case> cases = {
        {"faces before the first group", {group(2, 4)}, "D[0,2)D[2,4)"},
        {"faces before the first range", {group(0, 4, {{0, 2, 4}})}, "D[0,2)0[2,4)"},
        {"faces after the last group", {group(0, 1)}, "D[0,1)D[1,4)"},
        {"overlapping ranges: first wins", {group(0, 4, {{0, 0, 3}, {0, 2, 4}})}, "0[0,4)"},
        {"unknown material gets the default",
         {group(0, 4, {{0, 0, 2}, {7, 2, 4}})},
         "0[0,2)D[2,4)"},
        {"ranges past the end are clamped", {group(0, 9, {{0, -3, 9}})}, "0[0,4)"},
        {"group overlapping a later one", {group(0, 3), group(1, 4)}, "D[0,3)D[3,4)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Abs_mesh m = mesh_with({tri(0, 1, 2), tri(0, 2, 3), tri(1, 2, 3), tri(0, 1, 3)});
        m._groups = c.groups;
        EXPECT_FALSE(Loader::is_buildable(m));
        std::string err;
        ASSERT_TRUE(check(m, err));
        // Repairing the coverage is silent; only dropped faces bring a warning.
        EXPECT_EQ(err, "");
        EXPECT_EQ(runs(m), c.expected);
        EXPECT_TRUE(Loader::is_buildable(m));
    }
}

TEST(Import_check, no_groups_means_no_materials_and_is_valid)
{
    Abs_mesh m = mesh_with({tri(0, 1, 2)});
    EXPECT_TRUE(Loader::is_buildable(m));
    std::string err;
    EXPECT_TRUE(check(m, err));
    // The check must not add a default group here: a mesh without groups is valid as it is.
    EXPECT_TRUE(m._groups.empty());
}

TEST(Import_check, counts_beyond_the_index_type_are_refused_with_one_line)
{
    // Counts only: no mesh of such a size is made. The longest array of a build holds four
    // ints per unpacked vertex, and there are at most as many as vertices and corners together.
    const unsigned long long limit = Loader::k_max_vertices_and_corners;
    // The largest int, 2147483647, divided by the 4 ints per vertex and rounded down.
    ASSERT_EQ(limit, 536870911u);
    const struct
    {
        unsigned long long nb_vert, nb_tri;
        bool fits;
    } cases[] = {
        {1'000'000, 2'000'000, true}, {limit, 0, true},
        {limit + 1, 0, false},        {1, 178'956'970, true}, // exactly the limit
        {2, 178'956'970, false},                              // one past it
        {0, 715'827'883, false},                              // 3 x this overflows int
        {1, SIZE_MAX / 3 + 1, false},                         // 3 x this wraps around in size_t
        {SIZE_MAX, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.nb_vert << " vertices, " << c.nb_tri << " triangles");
        testing::internal::CaptureStderr();
        EXPECT_EQ(Loader::fits_index_type(std::size_t(c.nb_vert), std::size_t(c.nb_tri)), c.fits);
        const std::string err = testing::internal::GetCapturedStderr();
        if (c.fits) {
            EXPECT_EQ(err, "");
        } else {
            EXPECT_EQ(err, "WARNING: the imported mesh is too large to build (" +
                               std::to_string(c.nb_vert) + " vertices, " +
                               std::to_string(c.nb_tri) +
                               " triangles; vertices and triangle corners together at most "
                               "536870911); nothing is built\n");
        }
    }
}
