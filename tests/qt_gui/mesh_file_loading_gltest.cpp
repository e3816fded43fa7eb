// Loading mesh files as the File menu does (a GL context: mesh objects own buffers).

#include "qt_gui/mesh_file_loading.hpp"

#include "meshes/obj_mesh.hpp"
#include "parsers/file_contents.hpp"
#include "scene_tree/scene_tree.hpp"
#include "support/scratch_dir.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// One triangle is the least content that loads as a mesh. The cases with a refused extension carry
// it too, so their refusal can only come from the name.
const std::string g_triangle_obj = "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";

// One row of the outcome table: what to put on disk, and the kind and message the load must then
// give.
struct Case
{
    const char* what;
    // May hold a subfolder, as in "v1.2/mesh", and is appended to the folder path as it stands.
    std::string name; ///< written in the scratch folder unless missing
    bool write;
    std::string content;
    Mesh_load_result::Kind kind;
    // The folder differs from run to run, so the placeholder is swapped for the real path just
    // before comparing.
    std::string message; ///< with the scratch folder as "<dir>"
};

} // namespace

TEST(Mesh_file_loading, each_outcome_with_its_message)
{
    Scratch_dir d;
    const std::vector<Case> cases = {
        {"missing file", "gone.obj", false, "", Mesh_load_result::MISSING,
         "Can't find file: '<dir>gone.obj'"},
        {"unknown extension as typed", "mesh.PLY", true, "ply\n", Mesh_load_result::UNSUPPORTED,
         "Unsupported file type: '.PLY'"},
        {"no dot at all", "mesh", true, g_triangle_obj, Mesh_load_result::UNSUPPORTED,
         "Unsupported file type: ''"},
        {"last dot in a folder name", "v1.2/mesh", true, g_triangle_obj,
         Mesh_load_result::UNSUPPORTED, "Unsupported file type: '.2/mesh'"},
        {"upper-case OBJ", "tri.OBJ", true, g_triangle_obj, Mesh_load_result::LOADED, ""},
        {"non-ASCII folder", "caf\xc3\xa9/tri.obj", true, g_triangle_obj, Mesh_load_result::LOADED,
         ""},
        {"file without a mesh", "empty.off", true, "", Mesh_load_result::NO_MESH,
         "It doesn't seem to be any mesh in this file."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A missing file is only named, never created. The two strings are joined without a
        // separator, so dir() has to end with one.
        const std::string path = c.write ? d.write(c.name, c.content) : d.dir() + c.name;
        Scene_tree tree;
        // Whatever the reader prints is captured and dropped here; this test checks only the
        // returned kind and message.
        testing::internal::CaptureStderr();
        const Mesh_load_result r = load_mesh_file(QString::fromStdString(path), tree);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(r.kind, c.kind);
        QString expected = QString::fromStdString(c.message);
        expected.replace("<dir>", QString::fromStdString(d.dir()));
        EXPECT_EQ(r.message.toStdString(), expected.toStdString());
        // A refused or failed load must leave the scene as empty as it was, and a successful one
        // adds exactly one object.
        EXPECT_EQ(tree.objs().size(), c.kind == Mesh_load_result::LOADED ? 1u : 0u);
    }
}

TEST(Mesh_file_loading, empty_path_asks_for_nothing)
{
    Scene_tree tree;
    EXPECT_EQ(load_mesh_file(QString(), tree).kind, Mesh_load_result::EMPTY_PATH);
    EXPECT_TRUE(tree.objs().empty());
}

TEST(Mesh_file_loading, shipped_meshes_load_with_their_materials)
{
    for (const char* name : {"cube.off", "crate.obj"}) {
        SCOPED_TRACE(name);
        Scene_tree tree;
        const QString path = QString(QV_SOURCE_DIR) + "/resource/meshes/" + name;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const Mesh_load_result r = load_mesh_file(path, tree);
        // The text is kept, unlike standard output, because it must turn out empty below.
        const std::string err = testing::internal::GetCapturedStderr();
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(r.kind, Mesh_load_result::LOADED);
        // Our own files load without a single warning.
        EXPECT_EQ(err, "");
        // Fatal on failure, since the next line indexes the first object.
        ASSERT_EQ(tree.objs().size(), 1u);
        Obj_mesh* m = dynamic_cast<Obj_mesh*>(tree.objs()[0]);
        ASSERT_NE(m, nullptr);
        if (std::string(name) == "crate.obj") {
            EXPECT_TRUE(m->_mesh._has_materials);
            ASSERT_FALSE(m->_mesh._materials.empty());
            EXPECT_NE(m->_mesh._materials[0].map_Kd, nullptr) << "crate.png not loaded";
        }
    }
}

// Another program cuts the file short while the reader parses it: the usual box for a file
// without a mesh, nothing added to the scene, and the reader's line naming the file.
TEST(Mesh_file_loading, file_cut_short_while_it_is_read_loads_nothing)
{
    Scratch_dir d;
    // The OFF header announces 40000 vertices, no faces and no edges, so a file cut short holds
    // fewer vertices than it promises.
    std::string obj = "mtllib none.mtl\n", off = "OFF\n40000 0 0\n";
    // The shortest vertex line takes 13 bytes in the OBJ and 11 in the OFF, so both files exceed
    // 400000 bytes and a cut at 4096 falls well inside the vertices.
    for (int i = 0; i < 40000; ++i) {
        obj += "v " + std::to_string(i) + " 1.5 2.25\n";
        off += std::to_string(i) + " 1.5 2.25\n";
    }
    // OBJ indices start at 1: the last face is 39998 39999 40000, which uses the last vertex
    // without passing it.
    for (int i = 1; i + 2 <= 40000; ++i)
        obj += "f " + std::to_string(i) + " " + std::to_string(i + 1) + " " +
               std::to_string(i + 2) + "\n";
    // The hook cuts the file on disk to its first 4096 bytes. If that fails the program aborts, as
    // the checks below mean nothing on a whole file.
    Loader::File_contents::set_loaded_hook([](const std::string& path) {
        if (truncate(path.c_str(), 4096) != 0) std::abort();
    });
    // Both files are written while the list is built, before the first load starts.
    for (const std::string& path : {d.write("big.obj", obj), d.write("big.off", off)}) {
        SCOPED_TRACE(path);
        Scene_tree tree;
        testing::internal::CaptureStderr();
        const Mesh_load_result r = load_mesh_file(QString::fromStdString(path), tree);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(r.kind, Mesh_load_result::NO_MESH);
        EXPECT_EQ(r.message.toStdString(), "It doesn't seem to be any mesh in this file.");
        EXPECT_TRUE(tree.objs().empty());
        // Position 0 means the output begins with this message; more lines may follow it.
        EXPECT_EQ(err.find(Loader::changed_while_read_message(path)), 0u) << err;
    }
    // The hook is static and would go on cutting the files that later tests load. The loop uses
    // only non-fatal checks, so a failed one still reaches this line.
    Loader::File_contents::set_loaded_hook(nullptr);
}
