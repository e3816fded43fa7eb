/*
 * Checks that make_loader picks the loader from the extension alone, in any case of letters and
 * without needing the file to exist, and that update_paths splits off the folder. The first part
 * runs over a table of paths, the second on a loader made without a path.
 */
#include "parsers/make_loader.hpp"

#include "parsers/obj_file.hpp"
#include "parsers/off_file.hpp"

#include <gtest/gtest.h>

#include <memory>

namespace {

struct Ext_case
{
    const char* path;
    int type; ///< 0 for no loader
};

class Make_loader : public testing::TestWithParam<Ext_case>
{
};

TEST_P(Make_loader, chooses_by_lower_cased_extension)
{
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    std::unique_ptr<Loader::Base_loader> l(Loader::make_loader(GetParam().path));
    testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();
    if (GetParam().type == 0) {
        EXPECT_EQ(l, nullptr);
        return;
    }
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->type(), GetParam().type);
    // The file does not exist: the loader is returned all the same.
    EXPECT_EQ(l->_file_path, GetParam().path);
}

// Only what follows the last dot of the file name counts: "m.obj.gz" and a dot in a folder name
// give no loader, ".obj" alone does, and a trailing space is not trimmed.
const Ext_case g_cases[] = {
    {"/no/such/m.obj", 1}, {"/no/such/m.OBJ", 1},  {"/no/such/m.Obj", 1},
    {"/no/such/m.off", 2}, {"/no/such/m.OFF", 2},  {"m.off", 2},
    {"/no/such/m", 0},     {"/no/such/m.ply", 0},  {"/no/such/m.obj.gz", 0},
    {"dir.obj/m", 0},      {"/no/such.off/m", 0},  {"", 0},
    {".obj", 1},           {"/no/such/m.obj ", 0},
};

INSTANTIATE_TEST_SUITE_P(Cases, Make_loader, testing::ValuesIn(g_cases));

TEST(Base_loader, directory_part_of_path)
{
    Loader::Obj_file l;
    EXPECT_EQ(l._path, "");
    const char* cases[][2] = {{"a/b/c.obj", "a/b/"}, {"c.obj", ""}, {"/c.obj", "/"},
                              {"a/b/", "a/b/"},      {"", ""},      {"a.d/c", "a.d/"}};
    for (auto& c : cases) {
        l.update_paths(c[0]);
        EXPECT_EQ(l._file_path, c[0]);
        EXPECT_EQ(l._path, c[1]) << c[0];
    }
}

} // namespace
