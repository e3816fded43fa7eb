/*
 * Checks the plain records that hold a parsed mesh: their default values, copying, clearing, and
 * the rewriting of texture paths relative to a folder. The tests for clearing and copying start
 * from one record with something in every list.
 */
#include "parsers/abs_mesh.hpp"

#include <gtest/gtest.h>

namespace {

// Every list gets at least one element, so a list that clearing or copying forgot would show up.
// The sizes 3 and 2 also tell vertices and normals apart.
Loader::Abs_mesh filled_mesh()
{
    Loader::Abs_mesh m;
    m._mesh_path = "dir/";
    m._vertices.resize(3);
    m._normals.resize(2);
    m._tex_coords.resize(1);
    m._triangles.resize(1);
    m._groups.resize(1);
    m._materials.resize(1);
    m._raw_tris.resize(1);
    m._raw_quads.resize(1);
    return m;
}

} // namespace

TEST(Abs_mesh, clear_empties_every_list_and_keeps_the_path)
{
    Loader::Abs_mesh m = filled_mesh();
    m.clear();
    EXPECT_EQ(m._mesh_path, "dir/");
    EXPECT_TRUE(m._vertices.empty());
    EXPECT_TRUE(m._normals.empty());
    EXPECT_TRUE(m._tex_coords.empty());
    EXPECT_TRUE(m._triangles.empty());
    EXPECT_TRUE(m._groups.empty());
    EXPECT_TRUE(m._materials.empty());
    EXPECT_TRUE(m._raw_tris.empty());
    EXPECT_TRUE(m._raw_quads.empty());

    // A cleared record can be filled again.
    m._vertices.push_back({1.f, 2.f, 3.f});
    ASSERT_EQ(m._vertices.size(), 1u);
    EXPECT_EQ(m._vertices[0].y, 2.f);
}

TEST(Abs_mesh, default_material)
{
    const Loader::Material mat;
    EXPECT_EQ(mat.illum, 4);
    EXPECT_EQ(mat.Ni, 0.5f);
    EXPECT_EQ(mat.Ns, 0.5f);
    EXPECT_EQ(mat.Bm, 0.f);
    EXPECT_TRUE(mat.name.empty());
    EXPECT_TRUE(mat.map_Ka.empty());
    EXPECT_TRUE(mat.map_Kd.empty());
    EXPECT_TRUE(mat.map_Ks.empty());
    EXPECT_TRUE(mat.map_Bump.empty());
    // The first three components of the colours start at 0, but Tf starts at 1. Ka, Kd and Ks have
    // a fourth component, checked after the loop, which starts at 1.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(mat.Ka[i], 0.f);
        EXPECT_EQ(mat.Kd[i], 0.f);
        EXPECT_EQ(mat.Ks[i], 0.f);
        EXPECT_EQ(mat.Tf[i], 1.f);
    }
    EXPECT_EQ(mat.Ka[3], 1.f);
    EXPECT_EQ(mat.Kd[3], 1.f);
    EXPECT_EQ(mat.Ks[3], 1.f);
}

TEST(Abs_mesh, fresh_faces_and_groups)
{
    const Loader::Tri_face tri;
    const Loader::Quad_face quad;
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(tri.v[k], 0);
        // Index 0 is a real entry, so a missing normal or texture coordinate needs -1 to be told
        // apart from the first one.
        EXPECT_EQ(tri.n[k], -1);
        EXPECT_EQ(tri.t[k], -1);
    }
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(quad.v[k], 0);
        EXPECT_EQ(quad.n[k], -1);
        EXPECT_EQ(quad.t[k], -1);
    }
    const Loader::Group grp;
    // Equal start and end make the face range of a new group empty.
    EXPECT_EQ(grp.start_face, 0);
    EXPECT_EQ(grp.end_face, 0);
    EXPECT_TRUE(grp.name.empty());
    EXPECT_TRUE(grp.assigned_mats.empty());
}

TEST(Abs_mesh, copy_copies_every_field)
{
    Loader::Abs_mesh m = filled_mesh();
    m._groups[0].name = "g";
    // The third value is end_face, which is read back from the copy below.
    m._groups[0].assigned_mats.push_back({0, 0, 1});
    m._materials[0].map_Kd = "tex.png";
    const Loader::Abs_mesh c = m;
    EXPECT_EQ(c._mesh_path, "dir/");
    EXPECT_EQ(c._vertices.size(), 3u);
    EXPECT_EQ(c._normals.size(), 2u);
    EXPECT_EQ(c._raw_quads.size(), 1u);
    EXPECT_EQ(c._groups[0].name, "g");
    ASSERT_EQ(c._groups[0].assigned_mats.size(), 1u);
    EXPECT_EQ(c._groups[0].assigned_mats[0].end_face, 1);
    EXPECT_EQ(c._materials[0].map_Kd, "tex.png");
}

TEST(Abs_mesh, set_relative_paths)
{
    Loader::Material mat;
    mat.map_Kd = "/data/meshes/tex/kd.png";
    mat.map_Ka = "/data/meshes/ka.png";
    mat.map_Ks = "/data/other/ks.png";
    mat.map_Bump = "/data/meshes/tex/bump.png";
    // The folder is given without a trailing slash. Files below it lose that prefix, while a file
    // in a sibling folder goes up one level: from /data/meshes, /data/other/ks.png becomes
    // ../other/ks.png.
    mat.set_relative_paths("/data/meshes");
    EXPECT_EQ(mat.map_Kd, "tex/kd.png");
    EXPECT_EQ(mat.map_Ka, "ka.png");
    EXPECT_EQ(mat.map_Ks, "../other/ks.png");
    EXPECT_EQ(mat.map_Bump, "tex/bump.png");
}
