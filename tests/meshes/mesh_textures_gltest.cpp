#include "meshes/mesh.hpp"
#include "meshes/mesh_textures.hpp"

#include "parsers/abs_mesh.hpp"
#include "parsers/import_check.hpp"
#include "parsers/obj_file.hpp"
#include "utils/gl_utils/gltex2d.hpp"

#include "support/scratch_dir.hpp"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <sys/stat.h>
#include <unistd.h>

#include <sstream>
#include <string>

namespace {

void save_png(const std::string& path, int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(QColor(200, 20, 20));
    ASSERT_TRUE(img.save(QString::fromStdString(path)));
}

/// Imports an OBJ and its MTL from 'dir' and builds the mesh, as loading it from the File menu
/// does; the standard error goes to 'err'.
bool build(const Scratch_dir& dir, const std::string& obj, const std::string& mtl, Mesh& mesh,
           std::string& err)
{
    dir.write("m.mtl", mtl);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    Loader::Obj_file file(dir.write("m.obj", obj));
    Loader::Abs_mesh abs;
    file.get_mesh(abs);
    const bool ok = Loader::check_import(abs) && mesh.load(abs);
    err = testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();
    return ok;
}

/// An OBJ with one triangle per material named in 'used', each in its own group.
std::string obj_using(std::initializer_list<int> used)
{
    std::ostringstream s;
    s << "mtllib m.mtl\nvt 0 0\nvt 1 0\nvt 0 1\n";
    for (int i : used)
        s << "v 0 0 " << i << "\nv 1 0 " << i << "\nv 0 1 " << i << "\ng g" << i << "\nusemtl m"
          << i << "\nf -3/1 -2/2 -1/3\n";
    return s.str();
}

std::size_t count(const std::string& text, const std::string& what)
{
    std::size_t n = 0;
    for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1))
        ++n;
    return n;
}

} // namespace

// A library of many materials that all name one image, of which the faces use a few: the image
// is decoded and uploaded once, for the used materials only.
TEST(Mesh_textures, one_texture_per_file_for_the_used_materials)
{
    Scratch_dir dir;
    save_png(dir.dir() + "t.png", 8, 4);
    mkdir((dir.dir() + "sub").c_str(), 0700);
    std::ostringstream mtl;
    const char* spellings[] = {"t.png", "./t.png", "sub/../t.png"};
    for (int i = 0; i < 40; ++i)
        mtl << "newmtl m" << i << "\nmap_Kd " << spellings[i % 3] << "\nbump t.png\n";
    Mesh mesh;
    std::string err;
    ASSERT_TRUE(build(dir, obj_using({0, 1, 2, 39}), mtl.str(), mesh, err));
    EXPECT_EQ(err, "");
    EXPECT_EQ(mesh._textures.size(), 1u);
    ASSERT_EQ(mesh._materials.size(), 41u); // and the default material
    GlTex2D* tex = mesh._materials[0].map_Kd;
    ASSERT_NE(tex, nullptr);
    for (int i : {0, 1, 2, 39}) {
        EXPECT_EQ(mesh._materials[i].map_Kd, tex) << i;
        EXPECT_EQ(mesh._materials[i].map_Bump, tex) << i;
    }
    EXPECT_TRUE(mesh._has_bumpmap);
    // Unused materials keep their map names, without textures.
    for (int i = 3; i < 39; ++i) {
        EXPECT_EQ(mesh._materials[i].map_Kd, nullptr) << i;
        EXPECT_EQ(mesh._materials[i].file_path_Kd, spellings[i % 3]) << i;
    }

    // The mesh deletes its textures once, when it is released or loaded again.
    const GLuint id = tex->id();
    EXPECT_TRUE(glIsTexture(id));
    ASSERT_TRUE(build(dir, obj_using({5}), "newmtl m5\nmap_Kd t.png\n", mesh, err));
    EXPECT_EQ(mesh._textures.size(), 1u);
    mesh.free_mesh_data();
    EXPECT_EQ(mesh._textures.size(), 0u);
    EXPECT_FALSE(glIsTexture(id));
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

TEST(Mesh_textures, distinct_files_and_unusable_ones)
{
    Scratch_dir dir;
    save_png(dir.dir() + "a.png", 2, 2);
    save_png(dir.dir() + "b.png", 4, 4);
    dir.write("notes.png", "not an image\n");
    const std::string mtl = "newmtl m0\nmap_Kd a.png\nnewmtl m1\nmap_Kd b.png\n"
                            "newmtl m2\nmap_Kd missing.png\nnewmtl m3\nmap_Kd missing.png\n"
                            "newmtl m4\nmap_Kd notes.png\nnewmtl m5\nmap_Kd notes.png\n"
                            "newmtl m6\nmap_Kd unused_and_missing.png\n";
    Mesh mesh;
    std::string err;
    ASSERT_TRUE(build(dir, obj_using({0, 1, 2, 3, 4, 5}), mtl, mesh, err));
    EXPECT_EQ(mesh._textures.size(), 2u);
    EXPECT_NE(mesh._materials[0].map_Kd, nullptr);
    EXPECT_NE(mesh._materials[1].map_Kd, nullptr);
    EXPECT_NE(mesh._materials[0].map_Kd, mesh._materials[1].map_Kd);
    for (int i : {2, 3, 4, 5, 6})
        EXPECT_EQ(mesh._materials[i].map_Kd, nullptr) << i;
    // One warning per file named, none for a material no face uses.
    EXPECT_EQ(count(err, "missing.png does not exists"), 1u) << err;
    EXPECT_EQ(count(err, "Can't load this texture: " + dir.dir() + "notes.png"), 1u) << err;
    EXPECT_EQ(count(err, "unused_and_missing"), 0u) << err;
}

// What a material names is outside input: a FIFO, a folder or a device is refused like a
// missing file, at once (a FIFO without writer used to stop the load for good).
TEST(Mesh_textures, maps_that_are_no_regular_files_are_refused_at_once)
{
    Scratch_dir dir;
    ASSERT_EQ(mkfifo((dir.dir() + "fifo.png").c_str(), 0600), 0);
    mkdir((dir.dir() + "folder.png").c_str(), 0700);
    ASSERT_EQ(symlink("/dev/zero", (dir.dir() + "zero.png").c_str()), 0);
    for (const std::string name : {"fifo.png", "folder.png", "zero.png"}) {
        Mesh mesh;
        std::string err;
        ASSERT_TRUE(build(dir, obj_using({0}), "newmtl m0\nmap_Kd " + name + "\n", mesh, err));
        EXPECT_EQ(err, "WARNING: can't load this texture. The file: " + dir.dir() + name +
                           " does not exists\n");
        EXPECT_EQ(mesh._materials[0].map_Kd, nullptr);
        EXPECT_TRUE(mesh._is_initialized);
    }
}

TEST(Mesh_textures, get_loads_each_file_once)
{
    Scratch_dir dir;
    save_png(dir.dir() + "t.png", 2, 2);
    Mesh_textures textures;
    GlTex2D* t = textures.get(dir.dir() + "t.png");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(textures.get(dir.dir() + "./t.png"), t);
    EXPECT_EQ(textures.get(dir.dir() + "t.png"), t);
    testing::internal::CaptureStderr();
    EXPECT_EQ(textures.get(dir.dir() + "none.png"), nullptr);
    EXPECT_EQ(textures.get(dir.dir() + "none.png"), nullptr);
    EXPECT_EQ(count(testing::internal::GetCapturedStderr(), "does not exists"), 1u);
    EXPECT_EQ(textures.size(), 1u);
    textures.clear();
    EXPECT_EQ(textures.size(), 0u);
}
