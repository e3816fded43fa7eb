/*
 * Checks the OBJ import from text to records: faces, groups, material ranges, points, lines and
 * the exact messages printed. A table of short files is run through Obj_read, which imports each
 * text whole and cut into chunks and expects the same result. The tests on Obj_file_fixture write
 * any libraries first, then call read, which imports m.obj with the one _obj of the test, and
 * inspect its _mesh and _data or the copy made by get_mesh. Stored indices count from 0, while
 * those in the OBJ text count from 1.
 */
#include "parsers/obj_file.hpp"
#include "parsers/text_cursor.hpp"

#include "parsers/abs_mesh.hpp"
#include "parsers/import_check.hpp"
#include "support/scratch_dir.hpp"

#include <gtest/gtest.h>

#include <sstream>

using Loader::Obj_file;

namespace {

/// Faces as "v0,v1,v2;n0,n1,n2;t0,t1,t2" joined by blanks.
std::string faces_str(const Loader::Wavefront_mesh& m)
{
    std::ostringstream s;
    for (std::size_t i = 0; i < m.faces.size(); ++i) {
        const Loader::In::Face& f = m.faces[i];
        // Normals are printed before texture coordinates, the reverse of the v/t/n order in the
        // OBJ text: 'f 1/7 2/8 3/9' gives "0,1,2;-1,-1,-1;6,7,8", where -1 marks a number left
        // out.
        s << (i ? " " : "") << f.v[0] << ',' << f.v[1] << ',' << f.v[2] << ';' << f.n[0] << ','
          << f.n[1] << ',' << f.n[2] << ';' << f.t[0] << ',' << f.t[1] << ',' << f.t[2];
    }
    return s.str();
}

// The search resumes behind the inserted text, so a 'to' that contains 'from' does not loop.
// 'from' must not be empty, since an empty string is found at every position.
std::string replace_all(std::string s, const std::string& from, const std::string& to)
{
    for (std::size_t p = s.find(from); p != std::string::npos; p = s.find(from, p + to.size()))
        s.replace(p, from.size(), to);
    return s;
}

// Six vertices, nine texture coordinates, six normals.
const std::string g_pre = "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\nv 2 0 0\nv 2 1 0\n"
                          "vt 0 0\nvt 1 0\nvt 0 1\nvt 1 1\nvt .5 0\nvt 0 .5\nvt .1 0\nvt .2 0\n"
                          "vt .3 0\n"
                          "vn 0 0 1\nvn 0 1 0\nvn 1 0 0\nvn 0 0 -1\nvn 0 -1 0\nvn -1 0 0\n";
// 6 v + 9 vt + 6 vn statements. It must follow any change to g_pre, or the numbers built by
// line_no no longer match.
const int g_pre_statements = 21;

// One file text and what its import must give, whatever the number of chunks.
struct Read_case
{
    // Used as the gtest name: unique, and made of letters, digits and underscores.
    const char* name;
    std::string text;
    std::string faces;  ///< faces_str of the result
    std::string errors; ///< standard error, "<path>" standing for the file path
    // Shows whether a bad v was left out: 'v 1 2' followed by 'v 3 4 5' must give 1.
    int nb_vertices;
};

class Obj_read : public testing::TestWithParam<Read_case>
{
};

TEST_P(Obj_read, faces_and_messages)
{
    const Read_case& c = GetParam();
    Scratch_dir dir;
    // The path is known only at run time, hence the "<path>" mark in the expected errors.
    std::string path = dir.write("m.obj", c.text);
    // In one piece, and cut into chunks parsed side by side (0: as the file's size says).
    for (int nb_chunks : {0, 2, 5, 64}) {
        // Adds the chunk count to a failure message, which would otherwise not tell the rounds
        // apart. With 64 chunks, a text such as 'v 1 2' has fewer bytes than chunks.
        SCOPED_TRACE(std::to_string(nb_chunks) + " chunks");
        // A new object for each round, so that no record of the previous round can hide a loss.
        // The chunk count must be set before the import.
        Obj_file obj;
        obj.set_nb_chunks(nb_chunks);
        testing::internal::CaptureStderr();
        // Unreadable statements give warnings, yet the import as a whole still succeeds.
        EXPECT_TRUE(obj.import_file(path));
        std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_EQ(faces_str(*obj._mesh), c.faces);
        // Statement numbers and the order of the messages depend on the text before them, so this
        // also checks that cutting the file changes neither.
        EXPECT_EQ(errors, replace_all(c.errors, "<path>", path));
        EXPECT_EQ(int(obj._mesh->vertices.size()), c.nb_vertices);
    }
}

// The number a warning gives for the n-th statement after g_pre. In 'f 1 2' then '3', the lone 3
// is the second, so the warning says 21 + 2 = 23.
std::string line_no(int n)
{
    return std::to_string(g_pre_statements + n);
}

// The "line" of a warning counts statements, not lines: comments count, blank lines don't, and a
// leftover counts as one more. So '# c', two blank lines and 's off' warn at 2, and the extra 0 of
// 'vt 0.5 0.5 0' also at 2. Negative numbers count back from the elements read so far: with 6
// vertices -3 is index 3, with 9 texture coordinates it is 6. A face of n corners gives n - 2
// triangles around its first corner, none for two. The nul_bytes text needs its explicit length,
// as a plain literal would end at the first zero byte.
const Read_case g_read_cases[] = {
    {"vertex_tex_normal", g_pre + "f 1/1/1 2/2/2 3/3/3\n", "0,1,2;0,1,2;0,1,2", "", 6},
    {"vertex_normal", g_pre + "f 1//4 2//5 3//6\n", "0,1,2;3,4,5;-1,-1,-1", "", 6},
    {"vertex_tex_slash", g_pre + "f 1/7/ 2/8/ 3/9/\n", "0,1,2;-1,-1,-1;6,7,8", "", 6},
    {"vertex_tex", g_pre + "f 1/7 2/8 3/9\n", "0,1,2;-1,-1,-1;6,7,8", "", 6},
    {"vertex_only", g_pre + "f 4 5 6\n", "3,4,5;-1,-1,-1;-1,-1,-1", "", 6},
    // The corner's form follows its first and last '/', as sscanf reads it.
    {"extra_slash_number", g_pre + "f 1/2/3/4 2 3\n", "0,1,2;2,-1,-1;1,-1,-1", "", 6},
    {"trailing_slash_after_normal", g_pre + "f 1/2/3/ 2 3\n", "0,1,2;-1,-1,-1;1,-1,-1", "", 6},
    {"junk_before_slash", g_pre + "f 1/2x/ 2 3\n", "0,1,2;-1,-1,-1;1,-1,-1", "", 6},
    {"double_slash_without_normal", g_pre + "f 1// 2 3\n", "0,1,2;-1,-1,-1;-1,-1,-1", "", 6},
    {"junk_before_double_slash", g_pre + "f 1x//4 2 3\n", "0,1,2;-1,-1,-1;-1,-1,-1", "", 6},
    {"junk_after_normal", g_pre + "f 1/2/3x 2 3\n", "0,1,2;2,-1,-1;1,-1,-1", "", 6},
    {"fo_keyword", g_pre + "fo 1 2 3\n", "0,1,2;-1,-1,-1;-1,-1,-1", "", 6},
    {"negative", "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\nf -4 -3 -2\n", "0,1,2;-1,-1,-1;-1,-1,-1", "",
     4},
    {"negative_all", g_pre + "f -3/-3/-3 -2/-2/-2 -1/-1/-1\n", "3,4,5;3,4,5;6,7,8", "", 6},
    {"pentagon_fan", g_pre + "f 1 2 3 4 5\n",
     "0,1,2;-1,-1,-1;-1,-1,-1 0,2,3;-1,-1,-1;-1,-1,-1 0,3,4;-1,-1,-1;-1,-1,-1", "", 6},
    {"two_corners", g_pre + "f 1 2\n", "", "", 6},
    {"trailing_blanks", g_pre + "f 1 2 3  \t \n", "0,1,2;-1,-1,-1;-1,-1,-1", "", 6},
    {"no_final_newline", g_pre + "f 1 2 3", "0,1,2;-1,-1,-1;-1,-1,-1", "", 6},
    {"no_final_newline_blank", g_pre + "f 1 2 3 ", "0,1,2;-1,-1,-1;-1,-1,-1", "", 6},
    {"crlf", "v 0 0 0\r\nv 1 0 0\r\nv 0 1 0\r\nf 1 2 3\r\nf 3 2 1\r\n",
     "0,1,2;-1,-1,-1;-1,-1,-1 2,1,0;-1,-1,-1;-1,-1,-1", "", 3},
    {"faces_across_lines", g_pre + "f 1 2\n3\n", "",
     "WARNING line " + line_no(2) + ": the field '3' could not be read in file <path>\n", 6},
    // A number that can't be read stays 0, which is no index: the import check drops the face.
    {"unreadable_vertex", g_pre + "f /1 2 3\n", "-1,1,2;-1,-1,-1;-1,-1,-1", "", 6},
    {"zero_index", g_pre + "f 0 1 2\n", "-1,0,1;-1,-1,-1;-1,-1,-1", "", 6},
    {"overflowing_index", g_pre + "f 99999999999 1 2\n", "-1,0,1;-1,-1,-1;-1,-1,-1", "", 6},
    {"comment_counts", "# c\n\n\ns off\n", "",
     "WARNING line 2: the field 's off' could not be read in file <path>\n", 0},
    {"crlf_warning", "o thing\r\n", "",
     "WARNING line 1: the field 'o thing' could not be read in file <path>\n", 0},
    {"deg_arguments", "# c\ndeg 3 3\n", "",
     "[ERROR] Unable to handle deg yet. Sorry! QZ.\n"
     "WARNING line 3: the field '3 3' could not be read in file <path>\n",
     0},
    {"cstype", "cstype bezier\n", "",
     "[ERROR] Unable to handle cstype yet. Sorry! QZ.\n"
     "WARNING line 2: the field 'bezier' could not be read in file <path>\n",
     0},
    {"free_form_consumed", "end 1 2 \\\n 3 4\nv 1 2 3\n", "",
     "[ERROR] Unable to handle end outside of cstype/end pair\n"
     "[ERROR] Unable to handle cstype yet. Sorry! QZ.\n",
     1},
    {"bzp_consumed", "bzp 1 2 3 4 5 6 7 8 \\\n 9 10 11 12 13 14 15 16\nv 1 2 3\n", "", "", 1},
    {"vt_third_value", "vt 0.5 0.5 0\n", "",
     "WARNING line 2: the field '0' could not be read in file <path>\n", 0},
    {"v_fourth_value", "v 1 2 3 1.0\n", "",
     "WARNING line 2: the field '1.0' could not be read in file <path>\n", 1},
    // Malformed numbers: the statement is skipped with a warning and reading goes on.
    {"v_missing_value", "v 1 2\nv 3 4 5\n", "",
     "WARNING line 1: the field 'v 1 2' could not be read in file <path>\n", 1},
    {"v_nan", "v nan 0 0\nv 1 1 1\n", "",
     "WARNING line 1: the field 'v nan 0 0' could not be read in file <path>\n", 1},
    {"v_inf", "v 0 inf 0\n", "",
     "WARNING line 1: the field 'v 0 inf 0' could not be read in file <path>\n", 0},
    {"v_overflow", "v 1e400 0 0\n", "",
     "WARNING line 1: the field 'v 1e400 0 0' could not be read in file <path>\n", 0},
    {"v_missing_at_end", "v 1 2", "",
     "WARNING line 1: the field 'v 1 2' could not be read in file <path>\n", 0},
    {"vn_missing_value", "vn 1 2\nvn 1 0 0\n", "",
     "WARNING line 1: the field 'vn 1 2' could not be read in file <path>\n", 0},
    {"vt_letter", "vt a 0\n", "",
     "WARNING line 1: the field 'vt a 0' could not be read in file <path>\n", 0},
    {"vp_unreadable", "vp x\nv 1 2 3\n", "",
     "WARNING line 1: the field 'vp x' could not be read in file <path>\n", 1},
    {"plus_sign_and_exponent", "v +1 -2.5e1 .5\nv 1e-50 0 0\n", "", "", 2},
    // A bare group or material name does not take the next line's keyword.
    {"bare_g", g_pre + "g\nf 1 2 3\n", "0,1,2;-1,-1,-1;-1,-1,-1", "", 6},
    {"bare_usemtl", g_pre + "usemtl\nf 1 2 3\n", "0,1,2;-1,-1,-1;-1,-1,-1", "", 6},
    {"empty_file", "", "", "", 0},
    {"blank_file", " \n\t\r\n", "", "", 0},
    {"nul_bytes", std::string("v 1 2 3\0\nf 1 1 1\0", 18), "0,0,0;-1,-1,-1;-1,-1,-1",
     std::string("WARNING line 2: the field '") + '\0' + "' could not be read in file <path>\n", 1},
    // A long line is quoted by its beginning: a file of such lines must not flood the stream.
    {"long_line_quoted_in_part", "o " + std::string(300, 'x') + "\nv 1 2 3\n", "",
     "WARNING line 1: the field 'o " + std::string(78, 'x') +
         "...' could not be read in file <path>\n",
     1},
    {"long_statement_quoted_in_part", "v 1 2 " + std::string(100, '7') + "x\n", "",
     "WARNING line 1: the field 'v 1 2 " + std::string(74, '7') +
         "...' could not be read in file <path>\n",
     0},
};

INSTANTIATE_TEST_SUITE_P(Cases, Obj_read, testing::ValuesIn(g_read_cases),
                         [](const testing::TestParamInfo<Read_case>& i) { return i.param.name; });

// Keeps one _obj for a whole test, so a second read imports again into the same object. Libraries
// must be written to _dir before read, since relative names are looked up beside m.obj.
class Obj_file_fixture : public testing::Test
{
protected:
    /// Imports 'text' written as m.obj; the standard error goes to _errors.
    void read(const std::string& text)
    {
        _path = _dir.write("m.obj", text);
        testing::internal::CaptureStderr();
        // EXPECT rather than ASSERT: a fatal failure would return from here with the capture still
        // open.
        EXPECT_TRUE(_obj.import_file(_path));
        _errors = testing::internal::GetCapturedStderr();
    }
    // Follows the pointer at each call, so it shows the records of the latest import; it can't be
    // used while _mesh is null.
    const Loader::Wavefront_mesh& mesh() const { return *_obj._mesh; }

    Scratch_dir _dir;
    Obj_file _obj;
    std::string _path;
    std::string _errors;
};

// The order fixes the indices the tests expect: a is 0 and b is 1.
const std::string g_mtl_ab = "newmtl a\nKd 1 0 0\nnewmtl b\nKd 0 1 0\n";

// Face ranges are half-open: group a holds faces 1 to 3 as [1, 4). Face 0 comes before any g and
// belongs to no group.
TEST_F(Obj_file_fixture, groups_and_material_ranges)
{
    _dir.write("m.mtl", g_mtl_ab);
    read("mtllib m.mtl\n" + g_pre +
         "f 1 2 3\ng a\nusemtl b\nf 1 2 3\nf 1 2 3\nf 1 2 3\ng b\nf 1 2 3\n");
    EXPECT_EQ(_errors, "");
    ASSERT_EQ(mesh().groups.size(), 2u);
    const auto& a = mesh().groups[0];
    EXPECT_EQ(a.name, "a");
    EXPECT_EQ(a.start_face, 1);
    EXPECT_EQ(a.end_face, 4);
    ASSERT_EQ(a.assigned_mats.size(), 1u);
    EXPECT_EQ(a.assigned_mats[0].mat_idx, 1);
    EXPECT_EQ(a.assigned_mats[0].start_face, 1);
    EXPECT_EQ(a.assigned_mats[0].end_face, 4);
    const auto& b = mesh().groups[1];
    EXPECT_EQ(b.name, "b");
    EXPECT_EQ(b.start_face, 4);
    EXPECT_EQ(b.end_face, 5);
    // The material range ends with its group: usemtl b is not carried over from group a to group
    // b.
    EXPECT_TRUE(b.assigned_mats.empty());
}

// 'g default' opens no group. Before any group its face stays outside; after 'g a' the faces go on
// in a, which thus covers faces 2 and 3.
TEST_F(Obj_file_fixture, default_group_continues_current_group)
{
    read(g_pre + "f 1 2 3\ng default\nf 1 2 3\ng a\nf 1 2 3\ng default\nf 1 2 3\n");
    ASSERT_EQ(mesh().groups.size(), 1u);
    EXPECT_EQ(mesh().groups[0].start_face, 2);
    EXPECT_EQ(mesh().groups[0].end_face, 4);
}

// Groups are not merged by name, so a name does not identify a single group.
TEST_F(Obj_file_fixture, repeated_group_name_makes_second_group)
{
    read(g_pre + "g a\nf 1 2 3\ng a\nf 1 2 3\n");
    ASSERT_EQ(mesh().groups.size(), 2u);
    EXPECT_EQ(mesh().groups[1].name, "a");
    EXPECT_EQ(mesh().groups[1].start_face, 1);
}

// The unnamed group reaches back to face 0, but its first material range starts at face 1, where
// usemtl a stands. Face 0 is thus in the group without a material.
TEST_F(Obj_file_fixture, usemtl_without_group_makes_unnamed_group_from_face_0)
{
    _dir.write("m.mtl", g_mtl_ab);
    read("mtllib m.mtl\n" + g_pre + "f 1 2 3\nusemtl a\nf 1 2 3\nusemtl b\nf 1 2 3\nf 1 2 3\n");
    ASSERT_EQ(mesh().groups.size(), 1u);
    const auto& g = mesh().groups[0];
    EXPECT_EQ(g.name, "");
    EXPECT_EQ(g.start_face, 0);
    EXPECT_EQ(g.end_face, 4);
    ASSERT_EQ(g.assigned_mats.size(), 2u);
    EXPECT_EQ(g.assigned_mats[0].mat_idx, 0);
    EXPECT_EQ(g.assigned_mats[0].start_face, 1);
    EXPECT_EQ(g.assigned_mats[0].end_face, 2);
    EXPECT_EQ(g.assigned_mats[1].mat_idx, 1);
    EXPECT_EQ(g.assigned_mats[1].start_face, 2);
    EXPECT_EQ(g.assigned_mats[1].end_face, 4);
}

// The material is looked up when usemtl is read: a library loaded later does not help it. A name
// that isn't found opens no group and prints nothing.
TEST_F(Obj_file_fixture, usemtl_before_mtllib_or_unknown_changes_nothing)
{
    _dir.write("m.mtl", g_mtl_ab);
    read(g_pre + "usemtl a\nf 1 2 3\nmtllib m.mtl\nusemtl zz\nf 1 2 3\n");
    EXPECT_EQ(_errors, "");
    EXPECT_TRUE(mesh().groups.empty());
    EXPECT_EQ(mesh().materials.size(), 2u);
}

// An unknown name neither closes the open range nor starts another, so material a covers both
// faces, [0, 2).
TEST_F(Obj_file_fixture, usemtl_closes_previous_range_and_unknown_keeps_it)
{
    _dir.write("m.mtl", g_mtl_ab);
    read("mtllib m.mtl\n" + g_pre + "g x\nusemtl a\nf 1 2 3\nusemtl nope\nf 1 2 3\n");
    const auto& r = mesh().groups.at(0).assigned_mats;
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].start_face, 0);
    EXPECT_EQ(r[0].end_face, 2);
}

// A bare g means "default" and so continues group a. Had either statement taken its name from the
// next line, the second face would be lost and end_face would be 1.
TEST_F(Obj_file_fixture, bare_statements_take_names_from_own_line)
{
    _dir.write("m.mtl", g_mtl_ab);
    // usemtl on its own: "default" is no material here, so nothing changes.
    read("mtllib m.mtl\n" + g_pre + "g a\nf 1 2 3\ng\nusemtl\nf 1 2 3\n");
    EXPECT_EQ(_errors, "");
    ASSERT_EQ(mesh().groups.size(), 1u);
    EXPECT_EQ(mesh().groups[0].end_face, 2);
    EXPECT_TRUE(mesh().groups[0].assigned_mats.empty());
}

// The missing name becomes "default", looked up beside the OBJ file like any relative name. The v
// that follows must still be read.
TEST_F(Obj_file_fixture, bare_mtllib_reports_default_library)
{
    read("mtllib\nv 1 2 3\n");
    EXPECT_EQ(_errors, "[WARNING] Unable to load material file: " + _dir.dir() + "default\n");
    EXPECT_EQ(mesh().vertices.size(), 1u);
}

TEST_F(Obj_file_fixture, mtllib_loads_every_name_of_its_line)
{
    _dir.write("a.mtl", "newmtl a\n");
    _dir.write("sub/b.mtl", "newmtl b\n");
    read("mtllib a.mtl sub/b.mtl\nusemtl b\n");
    EXPECT_EQ(_errors, "");
    ASSERT_EQ(mesh().materials.size(), 2u);
    EXPECT_EQ(mesh().materials[1].name, "b");
    // usemtl opens a group only for a known material, so this shows that b was found, even though
    // the file has no face.
    ASSERT_EQ(mesh().groups.size(), 1u);
}

TEST_F(Obj_file_fixture, library_named_again_is_read_once)
{
    _dir.write("m.mtl", g_mtl_ab);
    // However it is spelt: a file naming one library many times would otherwise
    // multiply the material list.
    const std::string text = "mtllib m.mtl m.mtl ./m.mtl\nmtllib " + _dir.dir() +
                             "m.mtl none.mtl none.mtl\n" + g_pre + "usemtl b\nf 1 2 3\n";
    read(text);
    const std::string missing =
        "[WARNING] Unable to load material file: " + _dir.dir() + "none.mtl\n";
    // A library that couldn't be loaded is not remembered as read: naming it twice warns twice.
    EXPECT_EQ(_errors, missing + missing);
    ASSERT_EQ(mesh().materials.size(), 2u);
    ASSERT_EQ(mesh().groups.size(), 1u);
    EXPECT_EQ(mesh().groups[0].assigned_mats.at(0).mat_idx, 1);
    // A new import reads its libraries again.
    read(text);
    EXPECT_EQ(mesh().materials.size(), 2u);
}

TEST_F(Obj_file_fixture, mtllib_absolute_path_is_used_as_is)
{
    // A second folder, so that the library can't be found beside m.obj by chance.
    Scratch_dir other;
    std::string lib = other.write("abs.mtl", "newmtl z\n");
    read("mtllib " + lib + "\n");
    EXPECT_EQ(_errors, "");
    ASSERT_EQ(mesh().materials.size(), 1u);
}

// The warning shows the path actually tried, with the OBJ file's folder in front, and the import
// carries on.
TEST_F(Obj_file_fixture, missing_library_warns_with_prefixed_path)
{
    read("mtllib none.mtl\nv 1 2 3\n");
    EXPECT_EQ(_errors, "[WARNING] Unable to load material file: " + _dir.dir() + "none.mtl\n");
    EXPECT_EQ(mesh().vertices.size(), 1u);
}

TEST_F(Obj_file_fixture, library_that_is_no_regular_file_is_not_read)
{
    // A device never ends: reading it would exhaust the memory.
    read("mtllib /dev/zero\nv 1 2 3\n");
    // The path starts with a slash, so it is reported without the OBJ file's folder.
    EXPECT_EQ(_errors, "[WARNING] Unable to load material file: /dev/zero\n");
    EXPECT_EQ(mesh().vertices.size(), 1u);
}

// A negative number counts back from the latest element; one that counts back past the first
// names nothing, which is not the "none" of a number left out: the face is dropped.
TEST_F(Obj_file_fixture, negative_number_before_the_first_element_drops_its_face)
{
    // Exactly four of each kind, so that -5 lands on 4 - 5 = -1, the very value that stands for
    // "none". The tests below need it to be stored as something lower.
    const std::string four = "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\nvt 0 0\nvt 1 0\nvt 0 1\n"
                             "vt 1 1\nvn 0 0 1\nvn 0 1 0\nvn 1 0 0\nvn 0 0 -1\n";
    // The bad number is tried as a normal, a texture coordinate and a vertex, then further out
    // with -9.
    const char* faces[] = {"f 1//-5 2//1 3//1", "f 1/-5 2/1 3/1", "f -5 2 3",
                           "f 1/1/-9 2/1/1 3/1/1"};
    for (const char* f : faces) {
        // The second face is valid and must survive. Its first normal, 4, is index 3, by which it
        // is recognised after the check.
        read(four + f + "\nf 1//4 2//1 3//1\n");
        ASSERT_EQ(mesh().faces.size(), 2u) << f;
        const Loader::In::Face& bad = mesh().faces[0];
        EXPECT_TRUE(bad.v[0] < -1 || bad.t[0] < -1 || bad.n[0] < -1) << f;
        Loader::Abs_mesh m;
        _obj.get_mesh(m);
        // Opened after read has closed its own capture, as two can't overlap. check_import works
        // on the copy m, so _obj keeps both faces.
        testing::internal::CaptureStderr();
        EXPECT_TRUE(Loader::check_import(m)) << f;
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("WARNING: 1 face(s)"), std::string::npos) << f << err;
        ASSERT_EQ(m._triangles.size(), 1u) << f;
        EXPECT_EQ(m._triangles[0].n[0], 3) << f; // the face that counts back within the list
    }
}

// The backslash joins the next line to the statement, making 3 the third point. In 'l 3 -1', -1 is
// the last of six vertices, index 5, and t_idx stays empty as no texture coordinate is given.
TEST_F(Obj_file_fixture, points_with_continuation_and_lines)
{
    read(g_pre + "p 1 2 \\\n3\nl 1/1 2/2\nl 3 -1\n");
    EXPECT_EQ(_errors, "");
    EXPECT_EQ(_obj._data->points, (std::vector<unsigned>{0, 1, 2}));
    ASSERT_EQ(_obj._data->lines.size(), 2u);
    EXPECT_EQ(_obj._data->lines[0].v_idx, (std::vector<unsigned>{0, 1}));
    EXPECT_EQ(_obj._data->lines[0].t_idx, (std::vector<unsigned>{0, 1}));
    EXPECT_EQ(_obj._data->lines[1].v_idx, (std::vector<unsigned>{2, 5}));
    EXPECT_TRUE(_obj._data->lines[1].t_idx.empty());
}

// The second and third values are looked for on the statement's own line: 'vp 0.5 0.25' gets w = 0
// and doesn't take anything from the next vp.
TEST_F(Obj_file_fixture, vertex_params)
{
    read("vp 0.5 0.25\nvp 1 2 3\nv 1 2 3\n");
    EXPECT_EQ(_errors, "");
    ASSERT_EQ(_obj._data->params.size(), 2u);
    EXPECT_FLOAT_EQ(_obj._data->params[0].v, 0.25f);
    EXPECT_FLOAT_EQ(_obj._data->params[0].w, 0.f);
    EXPECT_FLOAT_EQ(_obj._data->params[1].w, 3.f);
    EXPECT_EQ(mesh().vertices.size(), 1u);
}

// These values have an exact binary form, so plain equality is right here. at(0) throws on an
// empty list instead of reading out of bounds.
TEST_F(Obj_file_fixture, values_read_exactly)
{
    read("v 1.5 -2 3e2\nvn 0 0 1\nvt 0.25 0.75\n");
    ASSERT_EQ(mesh().vertices.size(), 1u);
    EXPECT_EQ(mesh().vertices[0].x, 1.5f);
    EXPECT_EQ(mesh().vertices[0].y, -2.f);
    EXPECT_EQ(mesh().vertices[0].z, 300.f);
    EXPECT_EQ(mesh().normals.at(0).z, 1.f);
    EXPECT_EQ(mesh().tex_coords.at(0).v, 0.75f);
}

// An import starts from empty records; without that the second file would show 7 vertices and keep
// the old face and group.
TEST_F(Obj_file_fixture, second_import_replaces_first)
{
    read(g_pre + "g a\nf 1 2 3\n");
    read("v 1 2 3\n");
    EXPECT_EQ(mesh().vertices.size(), 1u);
    EXPECT_TRUE(mesh().faces.empty());
    EXPECT_TRUE(mesh().groups.empty());
}

// Building the object on a missing path does not fail; import_file reports it by returning false.
// The records stay allocated and empty, so a caller may still look at them.
TEST(Obj_file, unopenable_file_gives_false_and_empty_records)
{
    Obj_file obj("/nonexistent/dir/m.obj");
    EXPECT_EQ(obj._file_path, "/nonexistent/dir/m.obj");
    EXPECT_EQ(obj._path, "/nonexistent/dir/");
    EXPECT_FALSE(obj.import_file("/nonexistent/dir/m.obj"));
    ASSERT_NE(obj._mesh, nullptr);
    EXPECT_TRUE(obj._mesh->vertices.empty());
    EXPECT_EQ(obj.type(), 1);
}

// release leaves both pointers null, so init has to come before the records are used again.
TEST(Obj_file, release_then_init)
{
    Obj_file obj;
    obj.release();
    EXPECT_EQ(obj._mesh, nullptr);
    EXPECT_EQ(obj._data, nullptr);
    obj.init();
    EXPECT_NE(obj._mesh, nullptr);
}

TEST_F(Obj_file_fixture, get_mesh_copies_records)
{
    _dir.write("m.mtl", "newmtl a\nKd 1 0.5 0\nmap_Kd t.png\nNs 7\n");
    read("mtllib m.mtl\n" + g_pre + "g a\nusemtl a\nf 1/2/3 2/3/4 3/4/5\n");
    Loader::Abs_mesh out;
    // A marker: get_mesh fills the other lists but must not touch this one, which is checked at
    // the end.
    out._raw_tris.resize(2);
    _obj.get_mesh(out);
    EXPECT_EQ(out._mesh_path, _dir.dir());
    EXPECT_EQ(out._vertices.size(), 6u);
    EXPECT_EQ(out._normals.size(), 6u);
    EXPECT_EQ(out._tex_coords.size(), 9u);
    ASSERT_EQ(out._triangles.size(), 1u);
    // The third corner is 3/4/5, in the order v/t/n, so less one it gives v 2, t 3 and n 4. Three
    // different values reveal any mix-up between the lists.
    EXPECT_EQ(out._triangles[0].v[2], 2);
    EXPECT_EQ(out._triangles[0].t[2], 3);
    EXPECT_EQ(out._triangles[0].n[2], 4);
    ASSERT_EQ(out._materials.size(), 1u);
    EXPECT_EQ(out._materials[0].Kd[1], 0.5f);
    EXPECT_EQ(out._materials[0].Kd[3], 1.f);
    EXPECT_EQ(out._materials[0].map_Kd, "t.png");
    EXPECT_EQ(out._materials[0].Ns, 7.f);
    ASSERT_EQ(out._groups.size(), 1u);
    ASSERT_EQ(out._groups[0].assigned_mats.size(), 1u);
    EXPECT_EQ(out._groups[0].assigned_mats[0].end_face, 1);
    EXPECT_EQ(out._raw_tris.size(), 2u); // left as it was
}

TEST(Obj_file, eat_line_and_read_chunk)
{
    // The calls share one cursor, so their order matters. eat_line ends at the newline and drops
    // the carriage return; read_chunk goes on after a backslash, skips the rest of that line and
    // joins 'd' to 'c '.
    std::string text = "a b\r\nc \\ dropped\nd\ne";
    Loader::Text_cursor in(text);
    EXPECT_EQ(Obj_file::eat_line(in), "a b");
    EXPECT_EQ(Obj_file::read_chunk(in), "c d");
    // The text ends without a newline: the last piece is still returned, and reading at the end
    // gives an empty string instead of failing.
    EXPECT_EQ(Obj_file::read_chunk(in), "e");
    EXPECT_TRUE(in.at_end());
    EXPECT_EQ(Obj_file::eat_line(in), "");
}

TEST(Obj_file, bezier_patch_lod)
{
    Loader::In::Bezier_patch p;
    p.set_LOD(2);
    // Two steps need three values of t, with four cubic weights for each: 3 * 4 = 12. Those for t
    // = 0.5 start at index 4.
    ASSERT_EQ(p.basis.size(), 12u);
    EXPECT_FLOAT_EQ(p.basis[4], 0.125f); // t = 0.5: t^3
    EXPECT_FLOAT_EQ(p.basis[5], 0.375f); // 3 t^2 (1 - t)
    EXPECT_EQ(p.grid.size(), 8u * 9u);
    // The strips number the 3 x 3 grid points 0 to 8 and alternate between a row and the next: 0,
    // 3, 1, 4, 2, 5 joins the first two rows, the other six the last two.
    EXPECT_EQ(p.strip_idx, (std::vector<int>{0, 3, 1, 4, 2, 5, 3, 6, 4, 7, 5, 8}));
}

} // namespace
