/*
 * Runs Mesh's smoothing, diffusion, noise, centring and vertex getters on tiny meshes whose
 * results can be worked out by hand. A mesh is built from index and position arrays or loaded from
 * an Abs_mesh, an operation is applied, and the positions in _vert are compared with a copy taken
 * before. Where an operation moves vertices, the position buffer is read back too, because the two
 * copies have to agree afterwards. The last test expects a call with an unmet precondition to
 * abort.
 */
#include "meshes/mesh.hpp"

#include "parsers/abs_mesh.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

std::unique_ptr<Mesh> array_mesh(const std::vector<int>& tri, const std::vector<float>& vert)
{
    // Keeps what the constructor prints out of the test log. The capture has to be ended by
    // GetCapturedStdout, since googletest allows one stdout capture at a time.
    testing::internal::CaptureStdout();
    std::unique_ptr<Mesh> m(new Mesh(tri, vert));
    testing::internal::GetCapturedStdout();
    return m;
}

/// A hexagon fan around vertex 0, which is lifted to z = 1; vertices 1 to 6 are the border.
std::unique_ptr<Mesh> fan()
{
    std::vector<float> v = {0.f, 0.f, 1.f};
    std::vector<int> t;
    for (int i = 0; i < 6; ++i) {
        const float a = float(i) * 3.14159265f / 3.f;
        v.insert(v.end(), {std::cos(a), std::sin(a), 0.f});
        // The modulo closes the fan: for i = 5 the face is {0, 6, 1}.
        t.insert(t.end(), {0, 1 + i, 1 + (i + 1) % 6});
    }
    return array_mesh(t, v);
}

/// The positions in the mesh's position buffer (one per unpacked vertex).
std::vector<float> vbo_positions(const Mesh& m)
{
    std::vector<float> v(3 * size_t(m._size_unpacked_vert_array));
    m._vbo.get_data(0, int(v.size()), v.data());
    return v;
}

// Holds one position per packed vertex, so it can equal vbo_positions only on meshes where no
// vertex is split into several unpacked ones.
std::vector<float> positions(const Mesh& m)
{
    return std::vector<float>(m._vert, m._vert + 3 * m._nb_vert);
}

} // namespace

TEST(Mesh_processing_gl, smoothing_moves_only_interior_vertices_and_updates_the_buffer)
{
    std::unique_ptr<Mesh> m = fan();
    ASSERT_TRUE(m->_is_side[1]);
    ASSERT_FALSE(m->_is_side[0]);
    const std::vector<float> before = positions(*m);
    m->smoothen_mesh(0.f, 2, 0);
    EXPECT_EQ(positions(*m), before);
    // A full blend puts the centre at the mean of its neighbours. They all lie at z = 0, so its
    // height drops from 1 to 0.
    m->smoothen_mesh(1.f, 1, 0);
    EXPECT_NEAR(m->_vert[2], 0.f, 1e-6f);
    // Floats 3 to 20 are the border vertices 1 to 6, which must stay bit for bit the same.
    for (int i = 3; i < 21; ++i)
        EXPECT_EQ(m->_vert[i], before[i]);
    EXPECT_EQ(vbo_positions(*m), positions(*m));
}

TEST(Mesh_processing_gl, smoothing_threshold_keeps_vertices_with_few_faces)
{
    std::unique_ptr<Mesh> m = fan();
    const std::vector<float> before = positions(*m);
    m->smoothen_mesh(1.f, 1, 12); // the centre has 6 corners: count 12, not above
    EXPECT_EQ(positions(*m), before);
    // Count 12 is above 11, so the centre now moves half way: 0.5 * 1 + 0.5 * 0 = 0.5.
    m->smoothen_mesh(0.5f, 1, 11);
    EXPECT_FLOAT_EQ(m->_vert[2], 0.5f);
}

TEST(Mesh_processing_gl, diffusion_leaves_the_mesh_alone)
{
    std::unique_ptr<Mesh> m = fan();
    std::vector<float> w = {1, 0, 0, 0, 0, 0, 0};
    // The value 0 is locked here, so the border weights stay 0 and the centre takes their mean.
    m->diffuse_along_mesh(w.data(), 0.f, 3);
    EXPECT_EQ(w, (std::vector<float>{0, 0, 0, 0, 0, 0, 0}));
    std::vector<float> u = {1, 0, 0, 0, 0, 0, 0};
    m->diffuse_along_mesh(u.data(), 1);
    EXPECT_FLOAT_EQ(u[0], 0.f);
    EXPECT_FLOAT_EQ(u[1], 2.f / 4.f); // the centre in both its faces, two border vertices
    // Diffusion changes the weights passed in, not the positions.
    EXPECT_FLOAT_EQ(m->_vert[2], 1.f);
}

TEST(Mesh_processing_gl, noise_and_centring_update_the_buffer)
{
    std::unique_ptr<Mesh> m = array_mesh({0, 1, 2, 0, 2, 3}, {0, 0, 0, 4, 0, 0, 4, 2, 1, 0, 2, 1});
    const std::vector<float> before = positions(*m);
    m->add_noise(3, 0.f);
    EXPECT_EQ(positions(*m), before);
    m->add_noise(3, 0.1f);
    // Vertices 0 and 1 lie on the x axis, where the distance to that axis is 0 and a division by
    // it would give a non-finite position.
    for (float c : positions(*m))
        EXPECT_TRUE(std::isfinite(c));
    EXPECT_EQ(vbo_positions(*m), positions(*m));

    std::unique_ptr<Mesh> box =
        array_mesh({0, 1, 2, 0, 2, 3}, {0, 0, 0, 4, 0, 0, 4, 2, 1, 0, 2, 1});
    // The box measures 4 x 2 x 1, so the offset is minus its centre and the scale is 2 / 4 = 0.5.
    // Vertex (4, 2, 1) becomes (2, 1, 0.5) and then (1, 0.5, 0.25).
    box->center_and_resize(2.f);
    EXPECT_EQ(box->_offset, Vec3_cu(-2.f, -1.f, -0.5f));
    EXPECT_EQ(box->_scale, 0.5f);
    EXPECT_EQ(positions(*box), (std::vector<float>{-1, -0.5f, -0.25f, 1, -0.5f, -0.25f, 1, 0.5f,
                                                   0.25f, -1, 0.5f, 0.25f}));
    EXPECT_EQ(vbo_positions(*box), positions(*box));
    // The offset and scale describe the latest call and do not accumulate: a box already centred
    // with longest side 2 gives 0 and 1.
    box->center_and_resize(2.f);
    EXPECT_EQ(box->_offset, Vec3_cu(0.f, 0.f, 0.f));
    EXPECT_EQ(box->_scale, 1.f);
}

TEST(Mesh_processing_gl, centring_a_point_or_an_empty_mesh_keeps_everything)
{
    std::unique_ptr<Mesh> m = array_mesh({0, 1, 2}, {2, 2, 2, 2, 2, 2, 2, 2, 2});
    m->center_and_resize(2.f);
    EXPECT_EQ(m->_scale, 1.f);
    EXPECT_EQ(m->_offset, Vec3_cu(0.f, 0.f, 0.f));
    EXPECT_EQ(positions(*m), std::vector<float>(9, 2.f));
    Mesh empty;
    empty.center_and_resize(2.f);
    EXPECT_EQ(empty._scale, 1.f);
    empty.add_noise(2, 1.f);
    // Starts with three entries to show that get_vertices shrinks the vector to the mesh's size.
    std::vector<Vec3_cu> v(3);
    empty.get_vertices(v);
    EXPECT_TRUE(v.empty());
}

TEST(Mesh_processing_gl, getters_read_the_unpacked_arrays)
{
    // Vertex 0 is used with two normals: two unpacked vertices.
    Loader::Abs_mesh a;
    a._vertices.resize(4);
    a._vertices[1].x = a._vertices[2].y = a._vertices[3].z = 1.f;
    a._normals.resize(2);
    a._normals[0].z = 1.f;
    a._normals[1].y = 1.f;
    a._tex_coords.resize(2);
    a._tex_coords[1].u = 0.75f;
    a._triangles.resize(2);
    const int f[2][3] = {{0, 1, 2}, {0, 3, 1}};
    for (int t = 0; t < 2; ++t)
        for (int k = 0; k < 3; ++k) {
            a._triangles[t].v[k] = f[t][k];
            // Face t uses normal t and texture coordinate t at all its corners, so vertices 0 and
            // 1, shared by both faces, get two variants.
            a._triangles[t].n[k] = t;
            a._triangles[t].t[k] = t;
        }
    Mesh m;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    ASSERT_TRUE(m.load(a));
    testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(m._packed_vert_map[0].nb_ocurrence, 2);
    // The result is the plain sum (0, 0, 1) + (0, 1, 0), neither divided by the count nor
    // normalised.
    EXPECT_EQ(m.get_mean_normal(0), Vec3_cu(0.f, 1.f, 1.f));
    EXPECT_EQ(m.get_normal(0, 1), Vec3_cu(0.f, 1.f, 0.f));
    EXPECT_EQ(m.get_normal(2, 0), Vec3_cu(0.f, 0.f, 1.f));
    EXPECT_EQ(m.get_tex_coords(0, 1).u, 0.75f);
    std::vector<Vec3_cu> v;
    m.get_vertices(v);
    ASSERT_EQ(v.size(), 4u);
    EXPECT_EQ(v[3], Vec3_cu(0.f, 0.f, 1.f));
}

TEST(Mesh_processing_gl_death, getters_check_their_preconditions)
{
    std::unique_ptr<Mesh> m = fan();
    EXPECT_DEATH(m->get_normal(0, 1), "n < d.nb_ocurrence");
    EXPECT_DEATH(m->get_tex_coords(0, 0), "_has_tex_coords");
    // The fan has vertices 0 to 6, so 7 is the first index out of range.
    EXPECT_DEATH(m->get_normal(7, 0), "i >= 0 && i < _nb_vert");
    Mesh empty;
    EXPECT_DEATH(empty.get_mean_normal(0), "_has_normals");
}
