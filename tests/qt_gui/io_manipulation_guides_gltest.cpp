#include "qt_gui/io_manipulation.hpp"

#include "support/fake_viewport.hpp"
#include "support/gizmo_fixture.hpp"
#include "support/gl_offscreen.hpp"
#include "support/gl_test_env.hpp"

#include <gtest/gtest.h>

using namespace Fake_events;

namespace {

/// The manipulation controller of a stand-in viewport (800 x 600, looking along +y at the
/// origin) with the object at the origin selected, drawing its guides over a white target.
struct Guides_fixture : public testing::Test
{
    Guides_fixture()
        : vp(new Fake_viewport), obj(vp->_picker.add(Transfo())),
          io(std::unique_ptr<Controller_viewport>(vp), nullptr), target(800, 600)
    {
        right_click(io, *vp, obj);
    }
    void SetUp() override { Gl_test_env::make_current(); }
    void TearDown() override { EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)); }

    void type(char c)
    {
        QKeyEvent e = chr(c);
        io.keyPressEvent(&e);
    }
    /// Draws the guides as the viewport's paint step does, with its camera loaded, over white.
    void draw()
    {
        target.bind();
        target.clear(1.f, 1.f, 1.f, 1.f);
        Gizmo_fixture::load_camera(vp->_cam);
        io.draw_manipulator();
    }
    /// Pixel (x, y) with y from the top, as the mouse counts.
    std::array<int, 4> at(int x, int y) const { return target.pixel(x, 599 - y); }
    int non_white() const
    {
        const QImage img = target.image();
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                n += img.pixel(x, y) != qRgb(255, 255, 255);
        return n;
    }

    Fake_viewport* vp;
    Data* obj;
    IO_Manipulation io;
    Gl_offscreen target;
};

} // namespace

TEST_F(Guides_fixture, nothing_is_drawn_while_idle_or_translating_freely)
{
    draw();
    EXPECT_EQ(non_white(), 0);
    type('g');
    draw();
    EXPECT_EQ(non_white(), 0);
}

TEST_F(Guides_fixture, axis_line_only_with_a_constraint_in_its_colour)
{
    type('g');
    type('x');
    draw();
    target.shoot("guides_axis_x");
    // Global x runs across the screen through the projected pivot (400, 300).
    for (int x : {20, 200, 780})
        expect_pixel(at(x, 300), {209, 102, 102, 255}, 3);
    expect_pixel(at(400, 200), {255, 255, 255, 255});
    type('z');
    draw();
    expect_pixel(at(400, 100), {102, 102, 209, 255}, 3);
    expect_pixel(at(200, 300), {255, 255, 255, 255});
    type('z');
    type('z'); // no constraint any more
    draw();
    EXPECT_EQ(non_white(), 0);
}

TEST_F(Guides_fixture, dotted_guide_from_the_pivot_while_rotating_or_scaling)
{
    vp->_cursor = Vec2i_cu(600, 300);
    type('r');
    draw();
    target.shoot("guides_rotate");
    // The two end points, 10 pixels wide, and a dotted line between them.
    expect_pixel(at(400, 300), {25, 25, 25, 255}, 3);
    expect_pixel(at(600, 300), {25, 25, 25, 255}, 3);
    int black = 0, white = 0;
    for (int x = 420; x < 580; ++x) {
        const auto px = at(x, 300);
        black += px[0] == 0;
        white += px[0] == 255;
    }
    EXPECT_GT(black, 40);
    EXPECT_GT(white, 40);

    // While scaling the guide ends at the cursor, wherever it goes.
    type('s');
    vp->_cursor = Vec2i_cu(400, 500);
    draw();
    expect_pixel(at(400, 500), {25, 25, 25, 255}, 3);
    expect_pixel(at(600, 300), {255, 255, 255, 255});
}

TEST_F(Guides_fixture, guides_leave_the_state_as_they_found_it)
{
    type('s');
    type('y');
    glEnable(GL_LIGHTING);
    glEnable(GL_TEXTURE_2D);
    glLineWidth(3.f);
    glPointSize(4.f);
    draw();
    GLfloat width = 0.f, size = 0.f;
    glGetFloatv(GL_LINE_WIDTH, &width);
    glGetFloatv(GL_POINT_SIZE, &size);
    EXPECT_EQ(width, 3.f);
    EXPECT_EQ(size, 4.f);
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_FALSE(glIsEnabled(GL_LINE_STIPPLE));
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glLineWidth(1.f);
    glPointSize(1.f);
}
