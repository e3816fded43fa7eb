#include "qt_gui/common/gizmo/gizmo_trackball.hpp"

#include "support/gizmo_fixture.hpp"
#include "support/gl_offscreen.hpp"

#include <gtest/gtest.h>

using namespace Gizmo_fixture;

namespace {

const int g_w = 400, g_h = 300;

/// White pixels in the columns [x0, x1).
int white_pixels(const Gl_offscreen& target, int x0, int x1)
{
    int n = 0;
    for (int y = 0; y < g_h; ++y)
        for (int x = x0; x < x1; ++x)
            if (target.pixel(x, y)[0] > 200) ++n;
    return n;
}

} // namespace

TEST(Gizmo_trackball_gl, draws_three_circles_hidden_by_what_stands_in_front)
{
    init_gizmo_primitives();
    Gl_offscreen target(g_w, g_h);
    const Camera cam = camera(Vec3_cu(6.f, 5.f, 8.f), Vec3_cu());
    load_camera(cam);
    Gizmo_trackball g;
    g._show = true;
    g.set_frame(Transfo::rotate(Vec3_cu(1.f, 2.f, 0.5f), 0.4f));

    g.draw(cam);
    target.shoot("gizmo_trackball", 3);
    const int left = white_pixels(target, 0, g_w / 2), right = white_pixels(target, g_w / 2, g_w);
    EXPECT_GT(left, 50);
    EXPECT_GT(right, 50);
    // The circles span 0.13 size units: about 42 pixels across at this field of view.
    EXPECT_EQ(white_pixels(target, 0, g_w / 2 - 50), 0);

    // A dark quad between the camera and the left half of the gizmo, written to depth.
    target.clear();
    glColor3f(0.1f, 0.1f, 0.1f);
    Gl_offscreen::draw_ndc_quad(-1.f, 0.f, -0.9f);

    g.draw(cam);
    EXPECT_EQ(white_pixels(target, 0, g_w / 2), 0);
    EXPECT_EQ(white_pixels(target, g_w / 2, g_w), right);
    // The depth test was off before the draw: it is off again.
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
