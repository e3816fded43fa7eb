#include "hrbf/obj_hrbf_edit_pick.hpp"

#include "support/geometry_near.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using Pick = Obj_HRBF::Edit_pick;
using Sample = Obj_HRBF::Sample;

void expect_near(const Vec3_cu& a, const Vec3_cu& b, float tol)
{
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

/// Angle in radians between two non-zero vectors, in double (and from the cross product, which
/// keeps small angles accurate where an arc cosine would not).
double angle_between(const Vec3_cu& a, const Vec3_cu& b)
{
    const double ax = a.x, ay = a.y, az = a.z, bx = b.x, by = b.y, bz = b.z;
    const double cx = ay * bz - az * by, cy = az * bx - ax * bz, cz = ax * by - ay * bx;
    return std::atan2(std::sqrt(cx * cx + cy * cy + cz * cz), ax * bx + ay * by + az * bz);
}

/// |v| in double, where float would overflow.
double norm_d(const Vec3_cu& v)
{
    return std::sqrt(double(v.x) * v.x + double(v.y) * v.y + double(v.z) * v.z);
}

bool finite(const Sample& s)
{
    return s._pos.is_finite() && s._normal.is_finite();
}

/// Object frames the moves are seen through: the picker turns world moves into local ones.
std::vector<Transfo> object_frames()
{
    return {Transfo::identity(),
            Transfo::translate(Vec3_cu(3, -1, 2)) *
                Transfo::rotate(Vec3_cu(1, 2, 0.5f).normalized(), 0.8f),
            Transfo::rotate(Vec3_cu(0, 0, 1), 2.5f) * Transfo::scale(1.7f)};
}

const std::vector<Sample> g_samples = {
    Sample(Point_cu(1, 0, 0), Vec3_cu(1, 0, 0)),
    Sample(Point_cu(0.3f, -0.4f, 2), Vec3_cu(0.6f, 0, -0.8f)),
    Sample(Point_cu(-1, 2, 0.5f), Vec3_cu(-2.5f, 0.3f, 7.f)), // not unit
    Sample(Point_cu(0, 0, 0), Vec3_cu(0, 0, 0)),              // scaled to nothing before
};

} // namespace

// Rigid moves (mirrors included) and uniform scales keep the normal perpendicular to the moved
// surface when it is simply multiplied by the block: the result must stay exactly what that
// gives, whatever the object's frame.
TEST(Edit_pick_math, rigid_moves_and_uniform_scales_move_the_normal_by_the_block)
{
    const Transfo moves[] = {
        Transfo::identity(),
        Transfo::translate(Vec3_cu(1, -2, 3)),
        Transfo::rotate(Vec3_cu(0, 0, 1), float(M_PI / 2)),
        Transfo::rotate(Point_cu(1, 2, 3), Vec3_cu(1, 1, 1).normalized(), 1e-3f),
        Transfo::rotate(Point_cu(-1, 0, 4), Vec3_cu(0.2f, -1, 0.4f).normalized(), 2.9f),
        Transfo::scale(2.f),
        Transfo::scale(0.5f),
        Transfo::scale(1e-3f),
        Transfo::scale(1e3f),
        Transfo::translate(Vec3_cu(0, 1, 0)) * Transfo::scale(3.f) *
            Transfo::translate(Vec3_cu(0, -1, 0)),
        Transfo::scale(Vec3_cu(-1, 1, 1)), // mirror
        Transfo::scale(-1.f),              // through a point
        Transfo::rotate(Vec3_cu(1, 0, 0), 0.7f) * Transfo::scale(Vec3_cu(1, 1, -1)), // turned
    };
    int i = 0;
    for (const Transfo& g : object_frames())
        for (const Transfo& tr : moves) {
            const Transfo m = Pick::local_transform(g, tr);
            for (const Sample& s : g_samples) {
                const Sample r = Pick::transformed(s, m);
                EXPECT_EQ(r._pos, m * s._pos) << i;
                EXPECT_EQ(r._normal, m * s._normal) << i;
            }
            ++i;
        }
}

// The unit sphere stretched three times along the world x axis is the ellipsoid
// x^2 / 9 + y^2 + z^2 = 1, whose normal at q is along (q.x / 9, q.y, q.z). Samples at 45 degrees
// from the axis are where multiplying the normal by the block errs most (53 degrees).
TEST(Edit_pick_math, stretched_sphere_normals_stay_perpendicular_to_the_ellipsoid)
{
    const Transfo stretch = Transfo::scale(Vec3_cu(3, 1, 1));
    const float c = float(std::sqrt(0.5));
    for (const Transfo& g : object_frames()) {
        const Transfo g_inv = g.fast_invert();
        const Transfo m = Pick::local_transform(g, stretch);
        for (float side : {1.f, -1.f})
            for (int k = 0; k < 8; ++k) {
                const float phi = float(k) * float(M_PI / 4);
                // On the sphere, in world coordinates, then in the object's.
                const Vec3_cu world(side * c, c * std::cos(phi), c * std::sin(phi));
                const Sample local(g_inv * Point_cu(world), g_inv * world);
                const Sample r = Pick::transformed(local, m);
                const Point_cu q = g * r._pos;
                const Vec3_cu n = g * r._normal;
                EXPECT_NEAR(q.x * q.x / 9.f + q.y * q.y + q.z * q.z, 1.f, 1e-5f);
                const Vec3_cu ellipsoid_normal(q.x / 9.f, q.y, q.z);
                EXPECT_LT(angle_between(n, ellipsoid_normal), 1e-5) << side << " " << k;
                // Its length is the block applied to the normal: |(3c, c cos, c sin)|.
                EXPECT_NEAR(n.norm(), std::sqrt(5.f), 1e-5f);
            }
    }
}

// A typed scale of 0 flattens the samples: the block has no inverse, and nothing non-finite
// may come out of it. The direction is the limit of a vanishing positive scale: the flat
// surface's own normal where the normal had a part along the flattened axis, the old direction
// where it had none.
TEST(Edit_pick_math, flattening_blocks_give_finite_normals)
{
    const Vec3_cu x(1, 0, 0);
    const struct
    {
        Vec3_cu scale;  // world scale factors
        Vec3_cu normal; // world normal
        Vec3_cu dir;    // expected world direction, or 0 for a zero normal
        float length;
    } cases[] = {
        {Vec3_cu(0, 1, 1), Vec3_cu(0.6f, 0.8f, 0), x, 0.8f},
        {Vec3_cu(0, 1, 1), Vec3_cu(-0.6f, 0, 0.8f), -1.f * x, 0.8f},
        {Vec3_cu(0, 1, 1), Vec3_cu(0, 0.6f, 0.8f), Vec3_cu(0, 0.6f, 0.8f), 1.f},
        {Vec3_cu(0, 1, 1), Vec3_cu(2, 0, 0), Vec3_cu(), 0.f},
        {Vec3_cu(0, 2, 1), Vec3_cu(0.6f, 0.8f, 0), x, 1.6f},
        {Vec3_cu(1, 1, 0), Vec3_cu(0, 0.6f, 0.8f), Vec3_cu(0, 0, 1), 0.6f},
        {Vec3_cu(0, 0, 1), Vec3_cu(0.6f, 0, 0.8f), Vec3_cu(0.6f, 0, 0.8f), 0.8f},
        {Vec3_cu(0, 0, 0), Vec3_cu(0.6f, 0, 0.8f), Vec3_cu(), 0.f},
    };
    for (const Transfo& g : object_frames()) {
        const Transfo g_inv = g.fast_invert();
        for (const auto& t : cases) {
            const Transfo m = Pick::local_transform(g, Transfo::scale(t.scale));
            const Sample local(g_inv * Point_cu(0.5f, -1, 2), g_inv * t.normal);
            const Sample r = Pick::transformed(local, m);
            ASSERT_TRUE(finite(r));
            const Vec3_cu n = g * r._normal;
            EXPECT_NEAR(n.norm(), t.length, 1e-5f) << t.scale << t.normal;
            if (t.length > 0.f)
                EXPECT_LT(angle_between(n, t.dir), 1e-3) << t.scale << t.normal << " gave " << n;
        }
    }
    // The same directions as a scale just above 0.
    const Vec3_cu normal(0.3f, -0.5f, 0.8f);
    const Mat3_cu flat = Transfo::scale(Vec3_cu(0, 1, 1)).get_mat3();
    const Mat3_cu thin = Transfo::scale(Vec3_cu(1e-4f, 1, 1)).get_mat3();
    EXPECT_LT(angle_between(Pick::transformed_normal(flat, normal),
                            Pick::transformed_normal(thin, normal)),
              1e-3);
}

TEST(Edit_pick_math, normals_of_extreme_blocks_are_finite)
{
    const Mat3_cu blocks[] = {
        Transfo::scale(1e30f).get_mat3(),
        Transfo::scale(1e-30f).get_mat3(),
        Transfo::scale(Vec3_cu(1e30f, 1e-30f, 1)).get_mat3(),
        (Transfo::rotate(Vec3_cu(1, 2, 3).normalized(), 0.4f) * Transfo::scale(Vec3_cu(0, 1, 1)) *
         Transfo::rotate(Vec3_cu(1, 2, 3).normalized(), -0.4f))
            .get_mat3(),
        Mat3_cu(1, 2, 3, 2, 4, 6, 1, 1, 1), // rank 2, no axis-aligned flattening
        Mat3_cu(1, 2, 3, 2, 4, 6, 3, 6, 9), // rank 1
        Mat3_cu(0, 0, 0, 0, 0, 0, 0, 0, 0),
    };
    const Vec3_cu normals[] = {Vec3_cu(1, 0, 0), Vec3_cu(0.3f, -0.5f, 0.8f), Vec3_cu(0, 0, 0),
                               Vec3_cu(3, -2, 1)};
    for (const Mat3_cu& a : blocks)
        for (const Vec3_cu& n : normals) {
            const Vec3_cu r = Pick::transformed_normal(a, n);
            EXPECT_TRUE(r.is_finite()) << n;
            const double expected = norm_d(a * n);
            EXPECT_NEAR(norm_d(r), expected, 1e-6 * expected) << n;
        }
}

TEST(Edit_pick_math, saved_frame_round_trip_is_exact)
{
    const Sample cases[] = {
        Sample(Point_cu(1, 2, 3), Vec3_cu(0, 0, 1)),
        Sample(Point_cu(-0.5f, 4, 0), Vec3_cu(0.3f, -2.5f, 7.f)), // not unit
        Sample(Point_cu(0, 0, 0), Vec3_cu(0, 0, 0)),              // scaled to nothing
    };
    for (const Sample& s : cases) {
        const Sample back = Pick::sample_from_frame(Pick::saved_frame(s));
        EXPECT_EQ(back._pos, s._pos);
        EXPECT_EQ(back._normal, s._normal);
    }
}

TEST(Edit_pick_math, saved_frame_is_the_sample_frame_with_the_raw_normal)
{
    const Sample s(Point_cu(1, 2, 3), Vec3_cu(0, 0, 5));
    const Transfo t = Pick::saved_frame(s);
    const Transfo f = Obj_HRBF::sample_frame(s);
    expect_near(t.x(), Vec3_cu(0, 0, 5), 0.f);
    expect_near(t.y(), f.y(), 0.f);
    expect_near(t.z(), f.z(), 0.f);
    EXPECT_EQ(t.get_org(), Point_cu(1, 2, 3));
    EXPECT_EQ(t.m[15], 1.f);
}

TEST(Edit_pick_math, identity_frame_gives_origin_and_x_normal)
{
    const Sample s = Pick::sample_from_frame(Transfo::identity());
    EXPECT_EQ(s._pos, Point_cu(0, 0, 0));
    EXPECT_EQ(s._normal, Vec3_cu(1, 0, 0));
}

TEST(Edit_pick_math, uniform_scale_doubles_position_and_normal)
{
    const Sample s(Point_cu(1, -2, 0.5f), Vec3_cu(0, 0.6f, 0.8f));
    const Transfo m = Pick::local_transform(Transfo::identity(), Transfo::scale(2.f));
    const Sample r = Pick::transformed(s, m);
    EXPECT_EQ(r._pos, Point_cu(2, -4, 1));
    expect_near(r._normal, Vec3_cu(0, 1.2f, 1.6f), 1e-6f);
}

TEST(Edit_pick_math, world_translation_in_a_moved_frame)
{
    // The object is turned a quarter about z and moved: a world step along +x is a local step
    // along -y, and the normal does not change.
    const Transfo g =
        Transfo::translate(Vec3_cu(3, 0, 0)) * Transfo::rotate(Vec3_cu(0, 0, 1), float(M_PI / 2));
    const Sample s(Point_cu(1, 0, 0), Vec3_cu(1, 0, 0));
    const Sample r =
        Pick::transformed(s, Pick::local_transform(g, Transfo::translate(Vec3_cu(2, 0, 0))));
    expect_near(r._pos.to_vec3(), Vec3_cu(1, -2, 0), 1e-5f);
    expect_near(r._normal, Vec3_cu(1, 0, 0), 1e-6f);
    // World positions moved by exactly the translation.
    expect_near((g * r._pos) - (g * s._pos), Vec3_cu(2, 0, 0), 1e-5f);
}

TEST(Edit_pick_math, world_rotation_about_a_point)
{
    const Transfo g = Transfo::translate(Vec3_cu(0, 0, 1));
    const Transfo tr = Transfo::rotate(Point_cu(0, 0, 1), Vec3_cu(0, 0, 1), float(M_PI / 2));
    const Sample r = Pick::transformed(Sample(Point_cu(1, 0, 0), Vec3_cu(2, 0, 0)),
                                       Pick::local_transform(g, tr));
    expect_near(r._pos.to_vec3(), Vec3_cu(0, 1, 0), 1e-6f);
    expect_near(r._normal, Vec3_cu(0, 2, 0), 1e-6f);
}
