/*
 * Feeds small OFF texts to Off_file through a scratch file and checks the resulting mesh and what
 * is printed. The fixture's read() writes the text, imports it and returns the result with both
 * captured streams. Good texts are compared by their triangle list. Bad ones must give one error
 * line and leave no records behind, whatever an earlier import had loaded.
 */
#include "parsers/off_file.hpp"

#include "support/scratch_dir.hpp"

#include <gtest/gtest.h>

#include <sstream>

using Loader::Off_file;

namespace {

// Writes triangles as "0,3,2 0,2,1", so that a whole list can be compared, and shown on failure,
// as one string.
std::string tris_str(const std::vector<Loader::Tri_face>& tris)
{
    std::ostringstream s;
    for (std::size_t i = 0; i < tris.size(); ++i)
        s << (i ? " " : "") << tris[i].v[0] << ',' << tris[i].v[1] << ',' << tris[i].v[2];
    return s.str();
}

struct Off_result
{
    bool ok;
    std::string out, err;
};

class Off_fixture : public testing::Test
{
protected:
    // Import messages are part of what is tested, so both streams are captured around the import
    // alone. Both captures are ended before returning, because the framework allows only one at a
    // time for each stream.
    Off_result read(const std::string& text)
    {
        _path = _dir.write("m.off", text);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        Off_result r;
        r.ok = _off.import_file(_path);
        r.err = testing::internal::GetCapturedStderr();
        r.out = testing::internal::GetCapturedStdout();
        return r;
    }
    // A failed import leaves no geometry, groups or materials, but _mesh_path is still set to the
    // file's folder.
    void expect_empty() const
    {
        EXPECT_TRUE(_off._mesh._vertices.empty());
        EXPECT_TRUE(_off._mesh._triangles.empty());
        EXPECT_TRUE(_off._mesh._raw_tris.empty());
        EXPECT_TRUE(_off._mesh._raw_quads.empty());
        EXPECT_TRUE(_off._mesh._groups.empty());
        EXPECT_TRUE(_off._mesh._materials.empty());
        EXPECT_EQ(_off._mesh._mesh_path, _dir.dir());
    }

    Scratch_dir _dir;
    Off_file _off{""};
    std::string _path;
};

// Strings built at run time are initialized from top to bottom within a file, so the shared texts
// have to stand above the tables that use them.
const std::string g_cube = "OFF\n8 6 12\n0 0 0\n1 0 0\n1 1 0\n0 1 0\n0 0 1\n1 0 1\n1 1 1\n"
                           "0 1 1\n4 0 3 2 1\n4 4 5 6 7\n4 0 1 5 4\n4 1 2 6 5\n4 2 3 7 6\n"
                           "4 3 0 4 7\n";

TEST_F(Off_fixture, quad_cube)
{
    Off_result r = read(g_cube);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.err + r.out, "");
    const Loader::Abs_mesh& m = _off._mesh;
    EXPECT_EQ(m._mesh_path, _dir.dir());
    EXPECT_EQ(m._vertices.size(), 8u);
    EXPECT_EQ(m._vertices[6].z, 1.f);
    EXPECT_TRUE(m._normals.empty());
    EXPECT_TRUE(m._tex_coords.empty());
    EXPECT_EQ(m._raw_quads.size(), 6u);
    EXPECT_TRUE(m._raw_tris.empty());
    ASSERT_EQ(m._triangles.size(), 12u);
    // A quad a b c d is split along a-c into a,b,c and a,c,d: the first face, 0 3 2 1, gives 0,3,2
    // and 0,2,1. Six quads make 12 triangles.
    EXPECT_EQ(tris_str({m._triangles[0], m._triangles[1], m._triangles[2]}), "0,3,2 0,2,1 4,5,6");
    for (const auto& t : m._triangles)
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(t.n[k], -1);
            EXPECT_EQ(t.t[k], -1);
        }
    ASSERT_EQ(m._materials.size(), 1u);
    EXPECT_EQ(m._materials[0].illum, 4);
    ASSERT_EQ(m._groups.size(), 1u);
    EXPECT_EQ(m._groups[0].name, "");
    EXPECT_EQ(m._groups[0].start_face, 0);
    EXPECT_EQ(m._groups[0].end_face, 12);
    ASSERT_EQ(m._groups[0].assigned_mats.size(), 1u);
    EXPECT_EQ(m._groups[0].assigned_mats[0].mat_idx, 0);
    EXPECT_EQ(m._groups[0].assigned_mats[0].start_face, 0);
    EXPECT_EQ(m._groups[0].assigned_mats[0].end_face, 12);
}

struct Faces_case
{
    const char* name;
    std::string text;
    std::string triangles;
};

class Off_faces : public Off_fixture, public testing::WithParamInterface<Faces_case>
{
};

TEST_P(Off_faces, triangles)
{
    Off_result r = read(GetParam().text);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.err + r.out, "");
    EXPECT_EQ(tris_str(_off._mesh._triangles), GetParam().triangles);
    // The single group spans the triangles after splitting, not the faces in the file. It exists
    // even without faces, and then ends at 0; at() would throw if it were missing.
    EXPECT_EQ(_off._mesh._groups.at(0).end_face, int(_off._mesh._triangles.size()));
}

// Each vertex takes six characters with its blank, so substr(0, 36) gives the first six vertices
// and substr(0, 30) the first five.
const std::string g_v10 = "0 0 0 1 0 0 2 0 0 3 0 0 4 0 0 5 0 0 6 0 0 7 0 0 8 0 0 9 0 0\n";

// Larger polygons are cut from both ends inwards into n - 2 triangles: corners 0 to 4 give 0,1,4
// then 3,4,1 then 1,2,3. Quads are split only after the other faces, so in the first case the quad
// read first comes last, as 0,1,2 0,2,3.
const Faces_case g_faces_cases[] = {
    {"triangles_before_quads",
     "OFF 6 3 0\n" + g_v10.substr(0, 36) +
         "\n4 0 1 2 3\n3 3 4 5\n"
         "5 0 1 2 3 4\n",
     "3,4,5 0,1,4 3,4,1 1,2,3 0,1,2 0,2,3"},
    {"pentagon", "OFF\n5 1 0\n" + g_v10.substr(0, 30) + "\n5 0 1 2 3 4\n", "0,1,4 3,4,1 1,2,3"},
    {"hexagon", "OFF\n6 1 0\n" + g_v10.substr(0, 36) + "\n6 0 1 2 3 4 5\n",
     "0,1,5 4,5,1 1,2,4 3,4,2"},
    {"decagon", "OFF\n10 1 0\n" + g_v10 + "10 0 1 2 3 4 5 6 7 8 9\n",
     "0,1,9 8,9,1 1,2,8 7,8,2 2,3,7 6,7,3 3,4,6 5,6,4"},
    {"one_line", "OFF 3 1 0 0 0 0 1 0 0 0 1 0 3 0 1 2", "0,1,2"},
    {"third_count_ignored", "OFF\n3 1 -77\n0 0 0 1 0 0 0 1 0\n3 2 1 0\n", "2,1,0"},
    {"no_faces", "OFF\n3 0 0\n0 0 0 1 0 0 0 1 0\n", ""},
    // A face of fewer than three corners still consumes its indices.
    {"short_faces", "OFF\n3 4 0\n0 0 0 1 0 0 0 1 0\n2 0 1\n1 2\n0\n3 0 1 2\n", "0,1,2"},
    {"crlf_and_tabs", "OFF\r\n3 1 0\r\n0\t0 0\r\n1 0 0\r\n0 1 0\r\n3 0 1 2\r\n", "0,1,2"},
    {"trailing_data_ignored", "OFF\n3 1 0\n0 0 0 1 0 0 0 1 0\n3 0 1 2\nanything\n", "0,1,2"},
};

INSTANTIATE_TEST_SUITE_P(Cases, Off_faces, testing::ValuesIn(g_faces_cases),
                         [](const testing::TestParamInfo<Faces_case>& i) { return i.param.name; });

// Only a face of four corners is kept whole, in _raw_quads. The pentagon is already cut up when it
// reaches _raw_tris.
TEST_F(Off_fixture, raw_faces_kept_as_read)
{
    read("OFF 6 2 0\n" + g_v10.substr(0, 36) + "\n4 0 1 2 3\n5 0 1 2 3 4\n");
    ASSERT_EQ(_off._mesh._raw_quads.size(), 1u);
    EXPECT_EQ(_off._mesh._raw_quads[0].v[3], 3);
    EXPECT_EQ(tris_str(_off._mesh._raw_tris), "0,1,4 3,4,1 1,2,3");
}

struct Bad_case
{
    const char* name;
    std::string text;
    std::string err; ///< "<path>" stands for the file path
};

class Off_bad : public Off_fixture, public testing::WithParamInterface<Bad_case>
{
};

TEST_P(Off_bad, refused_with_one_error_line)
{
    Off_result r = read(GetParam().text);
    EXPECT_FALSE(r.ok);
    std::string err = GetParam().err;
    std::size_t p = err.find("<path>");
    // The real path is known only once read() has written the file, so it is filled in here; 6 is
    // the length of "<path>". Messages that name no file have no placeholder and stay as they are.
    if (p != std::string::npos) err.replace(p, 6, _path);
    EXPECT_EQ(r.err, err);
    EXPECT_EQ(r.out, "");
    expect_empty();
}

const std::string g_not_off = "ERROR: this is not an OFF file\n";

// Two kinds of large number fail differently: 2000000000 fits an int and is refused against the
// file's size, while 99999999999 does not fit and counts as unreadable. The blanks in the
// truncated cases make the file longer without adding numbers, so the counts are accepted and the
// error comes from the list itself.
const Bad_case g_bad_cases[] = {
    {"coff", "COFF\n3 1 0\n0 0 0 1 0 0 0 1 0\n3 0 1 2\n", g_not_off},
    {"noff", "NOFF\n3 1 0\n", g_not_off},
    {"off3", "OFF3\n3 1 0\n", g_not_off},
    {"counts_first", "3 1 0\n0 0 0 1 0 0 0 1 0\n3 0 1 2\n", g_not_off},
    {"empty", "", g_not_off},
    {"negative_vertices", "OFF\n-3 1 0\n",
     "ERROR: vertex or face count beyond the file's size in "
     "OFF file <path>\n"},
    {"negative_faces", "OFF\n3 -1 0\n0 0 0 1 0 0 0 1 0\n",
     "ERROR: vertex or face count beyond the file's size in OFF file <path>\n"},
    {"huge_counts", "OFF\n2000000000 2000000000 0\n0 0 0\n",
     "ERROR: vertex or face count beyond the file's size in OFF file <path>\n"},
    {"unreadable_counts", "OFF\n3 x 0\n", "ERROR: unreadable counts in OFF file <path>\n"},
    {"overflowing_count", "OFF\n99999999999 1 0\n",
     "ERROR: unreadable counts in OFF file <path>\n"},
    {"missing_counts", "OFF\n3 1", "ERROR: unreadable counts in OFF file <path>\n"},
    {"truncated_vertices", "OFF\n3 1 0\n0 0 0 1 0 0 0 1      \n",
     "ERROR: truncated or malformed vertex list in OFF file <path>\n"},
    {"nan_vertex", "OFF\n3 1 0\n0 0 0 nan 0 0 0 1 0\n3 0 1 2\n",
     "ERROR: truncated or malformed vertex list in OFF file <path>\n"},
    {"overflowing_vertex", "OFF\n3 1 0\n0 0 0 1e400 0 0 0 1 0\n3 0 1 2\n",
     "ERROR: truncated or malformed vertex list in OFF file <path>\n"},
    {"truncated_faces", "OFF\n3 2 0\n0 0 0 1 0 0 0 1 0\n3 0 1 2\n                 \n",
     "ERROR: truncated or malformed face list in OFF file <path>\n"},
    {"truncated_face", "OFF\n3 1 0\n0 0 0 1 0 0 0 1 0\n3 0 1\n",
     "ERROR: truncated or malformed face list in OFF file <path>\n"},
    // Colours after the indices are read as the next faces' counts.
    {"face_colour", "OFF\n3 3 0\n0 0 0 1 0 0 0 1 0\n3 0 1 2 0.5 0.5 0.5\n3 0 1 2\n",
     "ERROR: truncated or malformed face list in OFF file <path>\n"},
    {"huge_face", "OFF\n3 1 0\n0 0 0 1 0 0 0 1 0\n2000000000 0 1 2\n",
     "ERROR: face corner count beyond the file's size in OFF file <path>\n"},
    {"negative_face", "OFF\n3 1 0\n0 0 0 1 0 0 0 1 0\n-3 0 1 2\n",
     "ERROR: face corner count beyond the file's size in OFF file <path>\n"},
};

INSTANTIATE_TEST_SUITE_P(Cases, Off_bad, testing::ValuesIn(g_bad_cases),
                         [](const testing::TestParamInfo<Bad_case>& i) { return i.param.name; });

// A file that cannot be opened is reported on standard output, unlike the errors in the content,
// which go to standard error.
TEST_F(Off_fixture, unopenable_file)
{
    testing::internal::CaptureStdout();
    EXPECT_FALSE(_off.import_file(_dir.dir() + "none.off"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "error loading file : " + _dir.dir() + "none.off\n");
    expect_empty();
}

// The cube is loaded first, so the empty lists after the second read show that the import drops
// the old mesh even when it fails.
TEST_F(Off_fixture, failed_import_replaces_previous_data)
{
    EXPECT_TRUE(read(g_cube).ok);
    EXPECT_FALSE(read("OFF\n3 1 0\n").ok);
    expect_empty();
}

TEST(Off_file, constructor_imports_and_records_paths)
{
    Scratch_dir dir;
    std::string path = dir.write("a.off", "OFF 3 1 0 0 0 0 1 0 0 0 1 0 3 0 1 2\n");
    Off_file off(path);
    EXPECT_EQ(off.type(), 2);
    EXPECT_EQ(off._file_path, path);
    EXPECT_EQ(off._path, dir.dir());
    EXPECT_EQ(off._mesh._triangles.size(), 1u);
    // Export is refused, yet it still records the folder of the path it was given.
    EXPECT_FALSE(off.export_file("x/y.off"));
    EXPECT_EQ(off._path, "x/");
    // Two entries go in and none come out: get_anims empties the caller's list rather than leaving
    // it alone.
    std::vector<Loader::Base_anim_eval*> anims(2, nullptr);
    off.get_anims(anims);
    EXPECT_TRUE(anims.empty());
}

} // namespace
