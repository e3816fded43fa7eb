#include "qt_gui/selection_circle.hpp"

#include "support/gl_offscreen.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

/// A 200 by 100 target whose depth buffer holds 0.25 in its left half and 1 elsewhere.
class Selection_circle_gl : public testing::Test
{
protected:
    Selection_circle_gl() : _target(200, 100) { Gl_offscreen::draw_ndc_quad(-1.f, 0.f, -0.5f); }
    void TearDown() override { EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)); }

    Gl_offscreen _target;
};

} // namespace

TEST_F(Selection_circle_gl, keeps_visible_candidates_inside_the_circle)
{
    Selection_circle<int> s;
    EXPECT_EQ(s._type, 1);
    EXPECT_EQ(s._radius, 35.f);
    EXPECT_EQ(s.nb_selected(), 0);
    EXPECT_EQ(s.get_selected_points(), nullptr);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Vec3_cu ref(100.f, 50.f, 0.f);
    struct Offer
    {
        int id;
        Vec3_cu p;
    };
    const Offer offers[] = {
        {1, Vec3_cu(120.f, 50.f, 0.9f)},   // right half, depth 1 behind it: visible
        {2, Vec3_cu(80.f, 50.f, 0.9f)},    // left half, behind the quad at 0.25
        {3, Vec3_cu(80.f, 50.f, 0.2505f)}, // on the quad, within the tolerance
        {4, Vec3_cu(135.f, 50.f, 0.f)},    // exactly 35 pixels away
        {5, Vec3_cu(100.f, 84.9f, 0.f)},   // just inside
        {1, Vec3_cu(110.f, 40.f, 0.f)},    // the same id again counts again
        {6, Vec3_cu(160.f, 50.f, 0.f)},    // outside
    };
    for (const Offer& o : offers)
        s.test(o.id, o.p, ref);
    EXPECT_EQ(s._selected, (std::vector<int>{1, 3, 5, 1}));
    EXPECT_EQ(s.nb_selected(), 4);
    EXPECT_EQ(s.get_selected_points(), s._selected.data());

    // Near the edge of the viewport the circle reaches past it: nothing is read there, and
    // positions that are no pixel at all are refused.
    Selection_circle<int> edge;
    const Vec3_cu corner(2.f, 2.f, 0.f);
    for (const Vec3_cu& p : {Vec3_cu(-10.f, 2.f, 0.f), Vec3_cu(2.f, -0.5f, 0.f),
                             Vec3_cu(nan, 2.f, 0.f), Vec3_cu(2.f, nan, 0.f)})
        edge.test(9, p, corner);
    EXPECT_EQ(edge.nb_selected(), 0);
    Selection_circle<int> far_ref;
    far_ref.test(9, Vec3_cu(1e30f, 2.f, 0.f), Vec3_cu(1e30f, 2.f, 0.f));
    EXPECT_EQ(far_ref.nb_selected(), 0);

    s.reset();
    EXPECT_EQ(s.nb_selected(), 0);
    EXPECT_EQ(s.get_selected_points(), nullptr);
}
