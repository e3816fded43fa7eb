#include "hrbf/obj_hrbf_edit_pick.hpp"

#include <gtest/gtest.h>

namespace {

using Pick = Obj_HRBF::Edit_pick;
using Sample = Obj_HRBF::Sample;

void expect_near(const Vec3_cu& a, const Vec3_cu& b, float tol)
{
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

} // namespace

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
