/*
 * Checks how Obj_file reads material libraries: which fields are stored, which statements are
 * skipped and the exact warnings printed. The fixture writes a text to a scratch folder, runs
 * load_mtl on it and keeps what went to the standard error; the tests then compare that text and
 * the material list held by _obj. Materials pile up in that one _obj over several loads, so an
 * index counts across libraries. Two tests also go through import_file, where an OBJ file names
 * the libraries.
 */
#include "parsers/obj_file.hpp"

#include "parsers/abs_mesh.hpp"
#include "support/scratch_dir.hpp"

#include <gtest/gtest.h>

using Loader::Obj_file;

namespace {

class Mtl_fixture : public testing::Test
{
protected:
    /// Loads 'text' written as 'name' into _obj; the standard error goes to _errors.
    bool load(const std::string& text, const std::string& name = "m.mtl")
    {
        // Kept because the warnings quote the full path, which the tests need to build the
        // expected text.
        _path = _dir.write(name, text);
        // Must be paired with GetCapturedStderr below: gtest allows one open capture at a time.
        // _errors thus holds the output of the latest load alone.
        testing::internal::CaptureStderr();
        bool ok = _obj.load_mtl(_path.c_str());
        _errors = testing::internal::GetCapturedStderr();
        return ok;
    }
    const std::vector<Loader::In::Material>& mats() const { return _obj._mesh->materials; }

    Scratch_dir _dir;
    Obj_file _obj;
    std::string _path;
    std::string _errors;
};

TEST_F(Mtl_fixture, all_fields)
{
    ASSERT_TRUE(load("# lib\nnewmtl Mat_1\nillum 2\nKd 0.1 0.2 0.3\nKa 0.4 0.5 0.6\n"
                     "Ks 0.7 0.8 0.9\nTf 0.9 0.8 0.7\nNi 1.5\nNs 20\nmap_Ka a.png\n"
                     "map_Kd d.png\nmap_Ks s.png\nmap_Bump b.png\n"));
    EXPECT_EQ(_errors, "");
    ASSERT_EQ(mats().size(), 1u);
    const auto& m = mats()[0];
    EXPECT_EQ(m.name, "Mat_1");
    EXPECT_EQ(m.illum, 2);
    EXPECT_FLOAT_EQ(m.Kd[2], 0.3f);
    EXPECT_FLOAT_EQ(m.Ka[0], 0.4f);
    EXPECT_FLOAT_EQ(m.Ks[1], 0.8f);
    EXPECT_FLOAT_EQ(m.Tf[2], 0.7f);
    EXPECT_FLOAT_EQ(m.Ni, 1.5f);
    EXPECT_FLOAT_EQ(m.Ns, 20.f);
    EXPECT_EQ(m.map_Ka, "a.png");
    EXPECT_EQ(m.map_Kd, "d.png");
    EXPECT_EQ(m.map_Ks, "s.png");
    EXPECT_EQ(m.map_Bump, "b.png");
    // Kd is given three numbers, so its fourth value keeps the default 1; Bm stays 0 as no
    // statement sets it.
    EXPECT_EQ(m.Kd[3], 1.f);
    EXPECT_EQ(m.Bm, 0.f);
}

// The warning quotes the statement with its keyword in lower case and its arguments untouched:
// 'Foo Bar 1' becomes 'foo Bar 1'.
TEST_F(Mtl_fixture, keywords_in_any_case_and_unknown_lower_cased)
{
    ASSERT_TRUE(load("NEWMTL a\nKD 1 0 0\nnewmtl b\nkd 0 1 0\nnewmtl c\nKd 0 0 1\nFoo Bar 1\n"));
    ASSERT_EQ(mats().size(), 3u);
    EXPECT_EQ(mats()[0].Kd[0], 1.f);
    EXPECT_EQ(mats()[1].Kd[1], 1.f);
    EXPECT_EQ(mats()[2].Kd[2], 1.f);
    EXPECT_EQ(_errors,
              "WARNING: the material field 'foo Bar 1' could not be read in file " + _path + "\n");
}

// A d value is written to the Tf components, so d and Tf share storage and the later statement
// wins: b ends with Tf[1] = 0.2, c with 0.25.
TEST_F(Mtl_fixture, dissolve_sets_filter_and_later_values_override)
{
    ASSERT_TRUE(load("newmtl a\nd 0.5\nnewmtl b\nd 0.5\nTf 0.1 0.2 0.3\nnewmtl c\n"
                     "Tf 0.1 0.2 0.3\nd 0.25\n"));
    ASSERT_EQ(mats().size(), 3u);
    EXPECT_EQ(mats()[0].Tf[0], 0.5f);
    EXPECT_EQ(mats()[0].Tf[2], 0.5f);
    EXPECT_FLOAT_EQ(mats()[1].Tf[1], 0.2f);
    EXPECT_EQ(mats()[2].Tf[1], 0.25f);
}

// The name is the first word after the keyword. What remains on the line is then reported as a
// field of its own, so '-bm 0.5' does not reach Bm.
TEST_F(Mtl_fixture, texture_option_becomes_the_name)
{
    ASSERT_TRUE(load("newmtl a\nbump b.png -bm 0.5\nmap_Kd -o 1 1 1 d.png\n"));
    EXPECT_EQ(mats()[0].map_Bump, "b.png");
    EXPECT_EQ(mats()[0].map_Kd, "-o");
    EXPECT_EQ(mats()[0].Bm, 0.f);
    EXPECT_EQ(_errors, "WARNING: the material field '-bm 0.5' could not be read in file " + _path +
                           "\n" +
                           "WARNING: the material field '1 1 1 d.png' could not be read in file " +
                           _path + "\n");
}

TEST_F(Mtl_fixture, duplicate_names_across_libraries)
{
    ASSERT_TRUE(load("newmtl a\nKd 1 0 0\n", "one.mtl"));
    ASSERT_TRUE(load("newmtl a\nKd 0 1 0\n", "two.mtl"));
    ASSERT_EQ(mats().size(), 2u);
    EXPECT_EQ(mats()[1].name, "a");
    // usemtl takes the first of them.
    std::string obj = _dir.write("m.obj", "mtllib one.mtl two.mtl\nusemtl a\n");
    _obj.import_file(obj);
    ASSERT_EQ(_obj._mesh->groups.size(), 1u);
    EXPECT_EQ(_obj._mesh->groups[0].assigned_mats.at(0).mat_idx, 0);
}

TEST_F(Mtl_fixture, statement_before_newmtl_is_ignored_with_warning)
{
    ASSERT_TRUE(load("newmtl a\nKd 1 0 0\n", "one.mtl"));
    // The stray Kd must not fall through to material a, the last one of the previous library,
    // whose Kd has to stay 1 0 0.
    ASSERT_TRUE(load("Kd 0 1 0\nnewmtl b\n", "two.mtl"));
    ASSERT_EQ(mats().size(), 2u);
    EXPECT_EQ(mats()[0].Kd[0], 1.f);
    EXPECT_EQ(mats()[0].Kd[1], 0.f);
    EXPECT_EQ(_errors,
              "WARNING: the material field 'kd 0 1 0' comes before any newmtl and is ignored in "
              "file " +
                  _path + "\n");
}

struct Bad_case
{
    // Becomes part of the gtest name, so it must be unique and made of letters, digits and
    // underscores.
    const char* name;
    const char* text;
    const char* field; ///< the field named by the one warning
};

class Mtl_bad : public Mtl_fixture, public testing::WithParamInterface<Bad_case>
{
};

// Unreadable values skip their statement with a warning; the next line is read.
TEST_P(Mtl_bad, skips_statement_and_goes_on)
{
    const Bad_case& c = GetParam();
    // The Ns line after the bad statement proves that reading resumes there. It also shows that
    // 'map_Kd' without a name does not swallow the next keyword.
    ASSERT_TRUE(load(std::string("newmtl a\n") + c.text + "\nNs 9\n"));
    EXPECT_EQ(_errors, std::string("WARNING: the material field '") + c.field +
                           "' could not be read in file " + _path + "\n");
    ASSERT_EQ(mats().size(), 1u);
    EXPECT_EQ(mats()[0].Ns, 9.f);
    // Defaults: a refused statement stores nothing, not even the values before the bad one, as in
    // 'Kd 1 2'.
    EXPECT_EQ(mats()[0].illum, 4);
    EXPECT_EQ(mats()[0].Kd[0], 0.f);
}

// Numbers out of range are refused, not clamped: 1e400 exceeds a double and 99999999999 a 32-bit
// int. The quoted field has its keyword in lower case and loses a final carriage return.
const Bad_case g_bad_cases[] = {
    {"illum_letter", "illum x", "illum x"},
    {"kd_missing_value", "Kd 1 2", "kd 1 2"},
    {"kd_nan", "Kd nan 1 1", "kd nan 1 1"},
    {"kd_overflow", "Kd 1e400 1 1", "kd 1e400 1 1"},
    {"illum_overflow", "illum 99999999999", "illum 99999999999"},
    {"d_halo", "d -halo 0.5", "d -halo 0.5"},
    {"map_without_name", "map_Kd", "map_kd"},
    {"crlf", "Kd 1\r", "kd 1"},
    // A long line is quoted by its first 80 bytes.
    {"long_line",
     "Kd 1 2 33333333333333333333333333333333333333333333333333333333333333333333333333333333x",
     "kd 1 2 3333333333333333333333333333333333333333333333333333333333333333333333333..."},
};

INSTANTIATE_TEST_SUITE_P(Cases, Mtl_bad, testing::ValuesIn(g_bad_cases),
                         [](const testing::TestParamInfo<Bad_case>& i) { return i.param.name; });

// A carriage return left on the line would end up in the names, giving "a\r"; the last statement
// counts even without a newline.
TEST_F(Mtl_fixture, crlf_and_no_final_newline)
{
    ASSERT_TRUE(load("newmtl a\r\nKd 1 0.5 0\r\nmap_Kd t.png\r\nNs 3"));
    EXPECT_EQ(_errors, "");
    EXPECT_EQ(mats()[0].name, "a");
    EXPECT_EQ(mats()[0].map_Kd, "t.png");
    EXPECT_EQ(mats()[0].Ns, 3.f);
}

// The missing name becomes "default", and the Kd line is still read as a statement of that
// material.
TEST_F(Mtl_fixture, bare_newmtl_does_not_take_next_keyword)
{
    ASSERT_TRUE(load("newmtl\nKd 1 0 0\n"));
    ASSERT_EQ(mats().size(), 1u);
    EXPECT_EQ(mats()[0].name, "default");
    EXPECT_EQ(mats()[0].Kd[0], 1.f);
}

TEST_F(Mtl_fixture, unopenable_library)
{
    // dir() ends with a slash, so a file name can be appended directly.
    EXPECT_FALSE(_obj.load_mtl((_dir.dir() + "none.mtl").c_str()));
    EXPECT_TRUE(mats().empty());
}

// The library's own subfolder is not added to the texture name.
TEST_F(Mtl_fixture, library_in_subdirectory_keeps_texture_names)
{
    _dir.write("sub/lib.mtl", "newmtl a\nmap_Kd tex.png\n");
    std::string obj = _dir.write("m.obj", "mtllib sub/lib.mtl\n");
    _obj.import_file(obj);
    ASSERT_EQ(mats().size(), 1u);
    EXPECT_EQ(mats()[0].map_Kd, "tex.png");
    Loader::Abs_mesh out;
    _obj.get_mesh(out);
    EXPECT_EQ(out._mesh_path, _dir.dir()); // names resolve against the OBJ file's folder
}

} // namespace
