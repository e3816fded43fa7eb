// Populating the scene from imported files (needs a GL context: a mesh object
// owns buffer objects).

#include "parsers/make_loader.hpp"
#include "parsers/obj_file.hpp"
#include "parsers/off_file.hpp"

#include "meshes/mesh.hpp"
#include "meshes/obj_mesh.hpp"
#include "scene_tree/scene_tree.hpp"
#include "support/scratch_dir.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// What one fill() gives a test: the return value of fill_scene and the text printed to each stream
// while the file was read and built.
struct Fill_result
{
    // The value fill_scene returned, or -1 when make_loader gave no loader. The tests compare it
    // with EObj values or mask it with EObj::MESH.
    int kind;
    std::string out, err;
};

// GoogleTest makes a new fixture for each test, so a test starts with its own folder and scene.
// Within one test, the objects of several fill() calls add up in _tree.
class Fill_scene : public testing::Test
{
protected:
    /// make_loader on 'name' written with 'text', then fill_scene(_tree, kinds).
    Fill_result fill(const std::string& name, const std::string& text, int kinds)
    {
        std::string path = _dir.write(name, text);
        // Both captures start before make_loader, so messages from reading the file are kept along
        // with those from the build. A stream can have only one capture at a time, so both must
        // end before the next fill().
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        std::unique_ptr<Loader::Base_loader> loader(Loader::make_loader(path));
        // EXPECT rather than ASSERT, because a fatal assertion needs a function returning void.
        // Going on also lets the captures end; the next line therefore handles a null loader
        // itself.
        EXPECT_NE(loader, nullptr);
        Fill_result r;
        r.kind = loader ? loader->fill_scene(_tree, kinds) : -1;
        r.err = testing::internal::GetCapturedStderr();
        r.out = testing::internal::GetCapturedStdout();
        return r;
    }
    // Returns null when the scene does not hold exactly one object, or when that object is no
    // Obj_mesh, so callers assert on the result before using it. The mesh must also hang directly
    // under the root of the tree.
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
    // The three calls share _tree and each adds one object, which gives the size of 3 after the
    // loop. A mask of 0 yields a mesh just as 2 and 3 do.
    for (int kinds : {0, 2, 3}) {
        Fill_result r = fill("cube.off", g_off_cube, kinds);
        EXPECT_EQ(r.kind, EObj::MESH) << kinds;
        EXPECT_NE(r.out.find("mesh loaded\n"), std::string::npos) << r.out;
    }
    ASSERT_EQ(_tree.objs().size(), 3u);
    Obj_mesh* m = dynamic_cast<Obj_mesh*>(_tree.objs()[0]);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->_mesh._nb_vert, 8);
    // The cube has 6 faces of 4 corners, and each is split into 2 triangles: 6 x 2 = 12.
    EXPECT_EQ(m->_mesh._nb_tri, 12);
}

TEST_F(Fill_scene, mask_without_meshes_creates_nothing)
{
    // The mask asks for another kind than meshes, so files that could be built leave the scene
    // empty and return DUMMY. Both readers are tried.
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
    // Each of the five f lines is a valid triangle. None may be lost for want of a material.
    EXPECT_EQ(m->_mesh._nb_tri, 5);
    EXPECT_TRUE(m->_mesh._has_materials);
}

TEST_F(Fill_scene, obj_bad_faces_dropped_by_check)
{
    // With three vertices, 9 is past the end, 0 is no OBJ index, "/1" has no vertex index and "1 1
    // 2" repeats a vertex. These four are dropped and only "1 2 3" is left.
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

// Takes WithParamInterface, not TestWithParam, because Fill_scene already derives from
// testing::Test and a second such base would be ambiguous.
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
        // fill() would create the file, so for a missing one its steps are repeated here on a path
        // that was not written. make_loader must still return a loader.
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

// Each row fails for its own reason: "obj_only_bad_faces" refers to vertex 4 of 3, and
// "off_truncated" announces 3 vertices, which need 9 coordinates, but gives 6. The first field
// becomes part of the test's name, so it must be unique.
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
    // The second call must find the same records as the first. Had the first build moved the
    // triangles out of the loader, neither this mesh nor the 12 triangles expected below would be
    // there.
    EXPECT_EQ(off.fill_scene(_tree, 0), EObj::MESH);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(off._mesh._triangles.size(), 12u);
    EXPECT_EQ(_tree.objs().size(), 2u);
}

/// The lists of an abstract mesh as text, one number after another.
std::string lists_text(const Loader::Abs_mesh& m)
{
    // The "| " between lists keeps a number that moved from one list to the next from giving the
    // same text. Groups and materials enter by their count only.
    std::string t;
    auto add = [&](double x) { t += std::to_string(x) + " "; };
    for (const Loader::Vertex& v : m._vertices)
        add(v.x), add(v.y), add(v.z);
    t += "| ";
    for (const Loader::Normal& n : m._normals)
        add(n.x), add(n.y), add(n.z);
    t += "| ";
    for (const Loader::Tex_coord& c : m._tex_coords)
        add(c.u), add(c.v);
    t += "| ";
    for (const Loader::Tri_face& f : m._triangles)
        for (int k = 0; k < 3; ++k)
            add(f.v[k]), add(f.n[k]), add(f.t[k]);
    t += "| " + std::to_string(m._groups.size()) + " " + std::to_string(m._materials.size());
    return t;
}

// The mesh is built from the OBJ reader's own lists, lent and given back: the records are as
// they were, for a mesh built as it is and for one the import check repairs first, and a
// second fill_scene builds the same mesh.
TEST_F(Fill_scene, obj_loader_keeps_its_records)
{
    _dir.write("m.mtl", "newmtl red\nKd 1 0 0\n");
    // The first text is valid and is built as it stands, with vertex 3 used under two texture
    // coordinates. The second has "f 1 2 9" with only 4 vertices, so the check has to drop a face
    // before the build.
    const char* const texts[] = {
        "mtllib m.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\nvt 0 0\nvt 1 0\nvn 0 0 1\ng a\n"
        "usemtl red\nf 1/1/1 2/2/1 3/1/1\nf 2/2/1 4/1/1 3/2/1\n",
        "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\nf 1 2 3\nf 1 2 9\nf 2 4 3\n",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        // A tree for each text, instead of the fixture's, so that two objects are expected every
        // time.
        Scene_tree tree;
        const std::string path = _dir.write("m.obj", text);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        Loader::Obj_file obj(path);
        // Copied before the first build, so that a change made by either fill_scene call shows in
        // the comparison with the lists read afterwards.
        Loader::Abs_mesh before;
        obj.get_mesh(before);
        EXPECT_EQ(obj.fill_scene(tree, 0), EObj::MESH);
        EXPECT_EQ(obj.fill_scene(tree, 0), EObj::MESH);
        testing::internal::GetCapturedStderr();
        testing::internal::GetCapturedStdout();
        Loader::Abs_mesh after;
        obj.get_mesh(after);
        EXPECT_EQ(lists_text(after), lists_text(before));
        ASSERT_EQ(tree.objs().size(), 2u);
        const Mesh& first = dynamic_cast<Obj_mesh*>(tree.objs()[0])->_mesh;
        const Mesh& second = dynamic_cast<Obj_mesh*>(tree.objs()[1])->_mesh;
        ASSERT_EQ(first._nb_vert, 4);
        ASSERT_EQ(second._nb_tri, first._nb_tri);
        // 12 floats are the 4 vertices asserted above, times 3 coordinates. The size checks must
        // come first, since these ranges are read through bare pointers.
        EXPECT_EQ(std::vector<float>(second._vert, second._vert + 12),
                  std::vector<float>(first._vert, first._vert + 12));
        EXPECT_EQ(std::vector<int>(second._tri, second._tri + 3 * second._nb_tri),
                  std::vector<int>(first._tri, first._tri + 3 * first._nb_tri));
    }
}

} // namespace
