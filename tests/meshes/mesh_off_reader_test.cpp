/*
 * Feeds small OFF texts to the reader and checks its status, its messages and the triangles, quads
 * and connection flags it fills in. The fixture writes each text to the same path, runs the reader
 * under capture and keeps the data for the test to inspect. The last test gives the same file to
 * the loader as well and compares faces when both accept it, or reasons when both refuse.
 */
#include "meshes/mesh_off_reader.hpp"

#include "parsers/abs_mesh.hpp"
#include "parsers/off_file.hpp"

#include "support/scratch_dir.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace EStatus = Mesh_off_reader::EStatus;

namespace {

// '_d' is not cleared between reads, so a test that reads several texts also checks that the
// reader discards the faces of the previous one.
class Mesh_off_reader_test : public testing::Test
{
protected:
    void SetUp() override
    {
        _dir = _scratch.folder();
        _path = _dir + "/m.off";
    }

    EStatus::Status_t read(const std::string& text)
    {
        // The stream closes at the end of this statement, so the reader finds the whole text on
        // disk. Opening it also empties the file left by an earlier read.
        std::ofstream(_path) << text;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const EStatus::Status_t s = Mesh_off_reader::read(_path.c_str(), _d);
        _err = testing::internal::GetCapturedStderr();
        _out = testing::internal::GetCapturedStdout();
        return s;
    }

    Scratch_dir _scratch;
    std::string _dir, _path, _out, _err;
    Mesh_off_reader::Off_data _d;
};

const std::string g_five = "0 0 0  1 0 0  2 1 0  1 2 0  0 1 0\n";

} // namespace

TEST_F(Mesh_off_reader_test, pentagon_gets_its_note_and_strip_order)
{
    ASSERT_EQ(read("OFF\n5 1 0\n" + g_five + "5 0 1 2 3 4\n"), EStatus::OK);
    // The reader prints nothing else, so the whole output can be compared here.
    EXPECT_EQ(_out, "large face: 5at 0\n");
    EXPECT_EQ(_d.tri, (std::vector<int>{0, 1, 4, 3, 4, 1, 1, 2, 3}));
    EXPECT_TRUE(_d.quad.empty());
    EXPECT_EQ(_d.is_connected, std::vector<bool>(5, true));
    EXPECT_EQ(_d.nb_vert, 5);
    // Entry 6 is the x of vertex 2, as positions take three floats each.
    EXPECT_EQ(_d.vert[6], 2.f);
}

TEST_F(Mesh_off_reader_test, note_names_the_triangles_before_the_large_face)
{
    ASSERT_EQ(read("OFF 6 3 0 " + g_five + "0 0 1 3 0 1 2 4 0 1 2 3 6 0 1 2 3 4 5"), EStatus::OK);
    // The number after "at" counts the triangles stored so far. The quad that also comes before
    // the large face goes into its own array and doesn't count.
    EXPECT_EQ(_out, "large face: 6at 1\n");
    // After the plain triangle come the four cut from the six corners, taken in turn from both
    // ends: (0, 1, 5), (4, 5, 1), (1, 2, 4), (3, 4, 2).
    EXPECT_EQ(_d.tri, (std::vector<int>{0, 1, 2, 0, 1, 5, 4, 5, 1, 1, 2, 4, 3, 4, 2}));
    EXPECT_EQ(_d.quad, (std::vector<int>{0, 1, 2, 3}));
}

TEST_F(Mesh_off_reader_test, heptagon_alone_gives_five_triangles)
{
    std::string verts;
    // The points (i, i * i) lie on a parabola, so the seven corners are convex and no two
    // coincide.
    for (int i = 0; i < 7; ++i)
        verts += std::to_string(i) + " " + std::to_string(i * i) + " 0\n";
    ASSERT_EQ(read("OFF\n7 1 0\n" + verts + "7 0 1 2 3 4 5 6\n"), EStatus::OK);
    // Seven corners give 7 - 2 = 5 triangles of three indices.
    EXPECT_EQ(_d.tri.size(), 15u);
    EXPECT_EQ(_out, "large face: 7at 0\n");
}

TEST_F(Mesh_off_reader_test, quads_stay_quads)
{
    ASSERT_EQ(read("OFF\n4 2 0\n0 0 0 1 0 0 1 1 0 0 1 0\n4 0 1 2 3\n4 3 2 1 0\n"), EStatus::OK);
    // The second quad is the first one turned round. It is stored as written, without being
    // reordered or merged.
    EXPECT_EQ(_d.quad, (std::vector<int>{0, 1, 2, 3, 3, 2, 1, 0}));
    EXPECT_TRUE(_d.tri.empty());
}

TEST_F(Mesh_off_reader_test, short_faces_consume_their_indices_and_are_dropped)
{
    // The indices 3 and 1 of the first face have to be read even though the face is dropped.
    // Otherwise the 3 would be taken for the next corner count and the rest of the file would
    // shift.
    ASSERT_EQ(read("OFF\n4 3 0\n0 0 0 1 0 0 1 1 0 0 1 0\n2 3 1\n0\n3 0 1 2\n"), EStatus::OK);
    EXPECT_EQ(_d.tri, (std::vector<int>{0, 1, 2}));
    // Vertex 3 appears in a dropped face alone, and such faces don't mark their vertices as
    // connected.
    EXPECT_EQ(_d.is_connected, (std::vector<bool>{true, true, true, false}));
}

TEST_F(Mesh_off_reader_test, missing_file_and_wrong_header)
{
    // Called directly, since the fixture's read() would first create the file.
    EXPECT_EQ(Mesh_off_reader::read((_dir + "/none.off").c_str(), _d), EStatus::NOT_OPENED);
    // The first word must be exactly OFF. Variants with a prefix, a missing header and an empty
    // file get the same answer.
    for (const char* text : {"COFF\n3 1 0\n", "NOFF 3 1 0", "3 1 0\n", ""}) {
        EXPECT_EQ(read(text), EStatus::NOT_OFF) << text;
        EXPECT_EQ(_err, "this is not an OFF file\n");
    }
}

TEST_F(Mesh_off_reader_test, malformed_files_are_refused)
{
    const std::string tri = "0 0 0 1 0 0 0 1 0\n";
    const std::string cases[] = {
        "OFF\n",                                // no counts
        "OFF\n3 x 0\n",                         // unreadable count
        "OFF\n-3 1 0\n" + tri,                  // negative vertex count
        "OFF\n3 -1 0\n" + tri,                  // negative face count
        "OFF\n0 0 0\n",                         // no vertex: nothing to build
        "OFF\n3000000000 1 0\n" + tri,          // beyond the file
        "OFF\n3 2000000 0\n" + tri,             // beyond the file
        "OFF\n9223372036854775807 1 0\n" + tri, // largest count: no overflow on the way
        "OFF\n3 9223372036854775807 0\n" + tri,
        "OFF\n3 1 0\n0 0 0 1 0\n",              // truncated vertices
        "OFF\n3 1 0\n0 0 0 1 0 0 0 nan 0\n",    // unreadable vertex
        "OFF\n3 2 0\n" + tri + "3 0 1 2\n",     // truncated faces
        "OFF\n3 1 0\n" + tri + "3 0 1\n",       // truncated face
        "OFF\n3 1 0\n" + tri + "3 0 1 3\n",     // index past the vertices
        "OFF\n3 1 0\n" + tri + "3 0 -1 2\n",    // negative index
        "OFF\n3 1 0\n" + tri + "-3 0 1 2\n",    // negative corner count
        "OFF\n3 1 0\n" + tri + "999999999 0\n", // corner count beyond the file
    };
    for (const std::string& c : cases) {
        EXPECT_EQ(read(c), EStatus::MALFORMED) << c;
        // rfind with position 0 can match at the very start alone, so this requires the message to
        // begin with the warning and the path. The reason that follows is left open.
        EXPECT_EQ(_err.rfind("WARNING: OFF file " + _path, 0), 0u) << _err;
        // A refusal must leave no partial data, even when the vertices were read correctly before
        // the error turned up.
        EXPECT_EQ(_d.nb_vert, 0) << c;
        EXPECT_TRUE(_d.vert.empty()) << c;
    }
}

namespace {

// Joins the corner indices in face order, so that the loader's faces can be compared with the
// reader's flat arrays in one step.
std::vector<int> flat(const std::vector<Loader::Tri_face>& tris)
{
    std::vector<int> v;
    for (const Loader::Tri_face& t : tris)
        v.insert(v.end(), t.v, t.v + 3);
    return v;
}

std::vector<int> flat(const std::vector<Loader::Quad_face>& quads)
{
    std::vector<int> v;
    for (const Loader::Quad_face& q : quads)
        v.insert(v.end(), q.v, q.v + 4);
    return v;
}

/// The text between 'before' and 'after' in 'text', or "?" when it isn't there.
std::string between(const std::string& text, const std::string& before, const std::string& after)
{
    // The search for 'after' starts behind 'before', so an earlier match can't be taken. From "is
    // not valid (no vertex)" with the ends "is not valid (" and ")" this returns "no vertex".
    const std::size_t b = text.find(before);
    const std::size_t e = b == std::string::npos ? b : text.find(after, b + before.size());
    return e == std::string::npos ? "?" : text.substr(b + before.size(), e - b - before.size());
}

} // namespace

// The loader and the mesh constructor read OFF through one parser: the same faces from the same
// text, the same refusals with their own messages, and the constructor's own demands on top
// (a vertex, indices inside the vertices), which the loader leaves to the import check.
TEST_F(Mesh_off_reader_test, both_off_readings_agree)
{
    const std::string tri = "0 0 0 1 0 0 0 1 0\n";
    const std::string cases[] = {
        "OFF\n5 4 0\n" + g_five + "3 0 1 2\n4 0 1 2 3\n5 0 1 2 3 4\n2 0 1\n",
        "OFF 6 2 0 " + g_five + "0 0 1 6 0 1 2 3 4 5\t4 5 4 3 2",
        "OFF\r\n3 1 9\r\n" + tri + "3 2 1 0\r\n",
        "OFF\n3 0 0\n" + tri,
        "COFF\n3 1 0\n" + tri,
        "OFF\n3 1\n",
        "OFF\n-3 1 0\n" + tri,
        "OFF\n3 1 0\n0 0 0 1 0\n",
        "OFF\n3 2 0\n" + tri + "3 0 1 2\n",
        "OFF\n3 1 0\n" + tri + "999999999 0\n",
        "OFF\n3 1 0\n" + tri + "3 0 1 3\n", // constructor only: index past the vertices
        "OFF\n0 0 0\n",                     // constructor only: no vertex
    };
    for (const std::string& text : cases) {
        // This must come first: it writes the file that the loader opens below.
        const EStatus::Status_t status = read(text);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        Loader::Off_file off(_path);
        const std::string off_err = testing::internal::GetCapturedStderr();
        testing::internal::GetCapturedStdout();
        // The loader reports no status. A mesh without any group is how a refusal shows, and a
        // file with vertices but no face still counts as accepted.
        const bool off_ok = !off._mesh._groups.empty();

        if (status == EStatus::OK) {
            ASSERT_TRUE(off_ok) << text;
            // The raw faces are compared in order, so both sides must cut large polygons into the
            // same triangles.
            EXPECT_EQ(flat(off._mesh._raw_tris), _d.tri) << text;
            EXPECT_EQ(flat(off._mesh._raw_quads), _d.quad) << text;
            EXPECT_EQ(int(off._mesh._vertices.size()), _d.nb_vert) << text;
        } else if (status == EStatus::NOT_OFF) {
            EXPECT_FALSE(off_ok) << text;
            EXPECT_EQ(_err, "this is not an OFF file\n");
            // Same reason in both, but the loader puts "ERROR: " in front.
            EXPECT_EQ(off_err, "ERROR: this is not an OFF file\n");
        } else if (off_ok) {
            // Refused by the constructor alone.
            const std::string why = between(_err, "is not valid (", ")");
            EXPECT_TRUE(why == "vertex index out of range" || why == "no vertex") << _err;
        } else {
            // The two messages wrap the reason differently, so it is cut out of each before
            // comparing. The closing text includes the line break here so that a bracket inside
            // the reason wouldn't end it early.
            EXPECT_EQ(between(_err, "is not valid (", ")\n"),
                      between(off_err, "ERROR: ", " in OFF"))
                << text;
        }
    }
}
