// Populating the scene from imported files (needs a GL context: a mesh object
// owns buffer objects).

#include "parsers/make_loader.hpp"
#include "parsers/obj_file.hpp"
#include "parsers/off_file.hpp"

#include "meshes/obj_mesh.hpp"
#include "scene_tree/scene_tree.hpp"
#include "support/scratch_dir.hpp"

#include <gtest/gtest.h>

#include <memory>

namespace {

struct Fill_result
{
    int kind;
    std::string out, err;
};

class Fill_scene : public testing::Test
{
protected:
    /// make_loader on 'name' written with 'text', then fill_scene(_tree, kinds).
    Fill_result fill(const std::string& name, const std::string& text, int kinds)
    {
        std::string path = _dir.write(name, text);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        std::unique_ptr<Loader::Base_loader> loader(Loader::make_loader(path));
        EXPECT_NE(loader, nullptr);
        Fill_result r;
        r.kind = loader ? loader->fill_scene(_tree, kinds) : -1;
        r.err = testing::internal::GetCapturedStderr();
        r.out = testing::internal::GetCapturedStdout();
        return r;
    }
    Obj_mesh* only_mesh() const
    {
        EXPECT_EQ(_tree.objs().size(), 1u);
        if (_tree.objs().size() != 1) return nullptr;
        EXPECT_EQ(_tree.objs()[0]->type_object(), EObj::MESH);
        EXPECT_EQ(_tree.objs()[0]->_parent, _tree.root());
        return dynamic_cast<Obj_mesh*>(_tree.objs()[0]);
    }

    Scratch_dir _dir;
    Scene_tree _tree;
};

const std::string g_off_cube = "OFF\n8 6 12\n0 0 0\n1 0 0\n1 1 0\n0 1 0\n0 0 1\n1 0 1\n1 1 1\n"
                               "0 1 1\n4 0 3 2 1\n4 4 5 6 7\n4 0 1 5 4\n4 1 2 6 5\n4 2 3 7 6\n"
                               "4 3 0 4 7\n";

TEST_F(Fill_scene, off_cube_with_all_kinds_and_meshes)
{
    for (int kinds : {0, 2, 3}) {
        Fill_result r = fill("cube.off", g_off_cube, kinds);
        EXPECT_EQ(r.kind, EObj::MESH) << kinds;
        EXPECT_NE(r.out.find("mesh loaded\n"), std::string::npos) << r.out;
    }
    ASSERT_EQ(_tree.objs().size(), 3u);
    Obj_mesh* m = dynamic_cast<Obj_mesh*>(_tree.objs()[0]);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->_mesh._nb_vert, 8);
    EXPECT_EQ(m->_mesh._nb_tri, 12);
}

TEST_F(Fill_scene, mask_without_meshes_creates_nothing)
{
    EXPECT_EQ(fill("cube.off", g_off_cube, EObj::HRBF).kind, EObj::DUMMY);
    EXPECT_EQ(fill("tri.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n", EObj::HRBF).kind,
              EObj::DUMMY);
    EXPECT_TRUE(_tree.objs().empty());
}

TEST_F(Fill_scene, obj_with_uncovered_faces_is_built)
{
    _dir.write("m.mtl", "newmtl red\nKd 1 0 0\nnewmtl glass\nd 0.5\n");
    // A face before any group, one of a group before its first usemtl, and a
    // usemtl before its mtllib: the import check gives them the default material.
    Fill_result r = fill("m.obj",
                         "usemtl red\nv 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\nf 1 2 3\n"
                         "mtllib m.mtl\ng a\nf 2 4 3\nusemtl red\nf 1 2 3\nusemtl glass\n"
                         "f 2 4 3\ng b\nf 1 2 3\n",
                         2);
    EXPECT_EQ(r.kind, EObj::MESH);
    EXPECT_NE(r.out.find("mesh loaded\n"), std::string::npos) << r.out;
    Obj_mesh* m = only_mesh();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->_mesh._nb_tri, 5);
    EXPECT_TRUE(m->_mesh._has_materials);
}

TEST_F(Fill_scene, obj_bad_faces_dropped_by_check)
{
    Fill_result r = fill("m.obj",
                         "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\nf 1 2 9\nf 0 1 2\nf /1 2 3\n"
                         "f 1 1 2\n",
                         0);
    EXPECT_EQ(r.kind, EObj::MESH);
    EXPECT_NE(r.err.find("WARNING: 4 face(s)"), std::string::npos) << r.err;
    Obj_mesh* m = only_mesh();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->_mesh._nb_tri, 1);
}

struct Empty_case
{
    const char* name;
    const char* file;
    const char* text; ///< null: the file is not written
};

class Fill_scene_empty : public Fill_scene, public testing::WithParamInterface<Empty_case>
{
};

// Nothing buildable: no object and a result without the mesh bit, so the
// caller reports a file without a mesh.
TEST_P(Fill_scene_empty, creates_nothing)
{
    const Empty_case& c = GetParam();
    Fill_result r;
    if (c.text) {
        r = fill(c.file, c.text, 2);
    } else {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        std::unique_ptr<Loader::Base_loader> l(Loader::make_loader(_dir.dir() + c.file));
        ASSERT_NE(l, nullptr);
        r.kind = l->fill_scene(_tree, 2);
        r.err = testing::internal::GetCapturedStderr();
        r.out = testing::internal::GetCapturedStdout();
    }
    EXPECT_EQ(r.kind & EObj::MESH, 0);
    EXPECT_TRUE(_tree.objs().empty());
    EXPECT_EQ(r.out.find("mesh loaded"), std::string::npos);
}

const Empty_case g_empty_cases[] = {
    {"missing_obj", "none.obj", nullptr},
    {"missing_off", "none.off", nullptr},
    {"empty_obj", "e.obj", ""},
    {"empty_off", "e.off", ""},
    {"obj_without_faces", "v.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\n"},
    {"obj_only_bad_faces", "b.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 4\n"},
    {"off_truncated", "t.off", "OFF\n3 1 0\n0 0 0 1 0 0\n"},
    {"off_without_faces", "n.off", "OFF\n3 0 0\n0 0 0 1 0 0 0 1 0\n"},
    {"off_not_off", "c.off", "COFF\n3 1 0\n0 0 0 1 0 0 0 1 0\n3 0 1 2\n"},
};

INSTANTIATE_TEST_SUITE_P(Cases, Fill_scene_empty, testing::ValuesIn(g_empty_cases),
                         [](const testing::TestParamInfo<Empty_case>& i) { return i.param.name; });

TEST_F(Fill_scene, loader_keeps_its_records)
{
    std::string path = _dir.write("cube.off", g_off_cube);
    testing::internal::CaptureStdout();
    Loader::Off_file off(path);
    EXPECT_EQ(off.fill_scene(_tree, 0), EObj::MESH);
    EXPECT_EQ(off.fill_scene(_tree, 0), EObj::MESH);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(off._mesh._triangles.size(), 12u);
    EXPECT_EQ(_tree.objs().size(), 2u);
}

} // namespace
