#pragma once

// Shared by the gizmo tests: cameras placed by position and target, pixel positions of world
// points as the mouse gives them, and the circle primitives the gizmos draw.

#include "global.hpp"
#include "rendering/camera.hpp"
#include "support/gl_offscreen.hpp"
#include "utils/gl_utils/gl_includes.hpp"
#include "utils/point_cu.hpp"
#include "utils/vec2i_cu.hpp"

#include <array>
#include <cmath>
#include <cstdlib>

namespace Gizmo_fixture {

/// A perspective camera at pos looking at target (world up kept up), viewport w by h.
inline Camera camera(const Vec3_cu& pos, const Vec3_cu& target, int w = 400, int h = 300)
{
    Camera cam;
    cam.set_viewport(0, 0, w, h);
    cam.set_pos(pos);
    cam.lookat(target);
    return cam;
}

/// The same camera with an orthographic projection of view width `width`.
inline Camera ortho_camera(const Vec3_cu& pos, const Vec3_cu& target, float width, int w = 400,
                           int h = 300)
{
    Camera cam = camera(pos, target, w, h);
    cam.set_ortho(true);
    cam.set_ortho_zoom(width);
    return cam;
}

/// The window position of p (y up) as a mouse pixel: rounded, y counted from the top.
inline Vec2i_cu mouse_at(const Camera& cam, const Point_cu& p)
{
    const Point_cu w = cam.project(p);
    return Vec2i_cu(int(std::lround(w.x)), int(std::lround(float(cam.height()) - w.y)));
}

/// Loads the camera's projection and view into the OpenGL matrices, as a viewport's paint leaves
/// them for its gizmo, and leaves the model-view matrix current.
inline void load_camera(const Camera& cam)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    cam.gl_mult_projection();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    cam.lookat();
}

/// Whether some pixel within `radius` of the image of p has the colour rgb (each channel within
/// `tolerance`), alpha aside (lines of a gizmo are one or two pixels wide).
inline bool colour_near(const Gl_offscreen& target, const Camera& cam, const Point_cu& p,
                        std::array<int, 3> rgb, int radius = 2, int tolerance = 3)
{
    const Point_cu w = cam.project(p);
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx) {
            const std::array<int, 4> px = target.pixel(int(w.x) + dx, int(w.y) + dy);
            if (std::abs(px[0] - rgb[0]) <= tolerance && std::abs(px[1] - rgb[1]) <= tolerance &&
                std::abs(px[2] - rgb[2]) <= tolerance)
                return true;
        }
    return false;
}

/// Builds the shared circles into g_primitive_printer once per test program, with the shapes
/// the OpenGL start-up gives them. Needs a current context.
inline void init_gizmo_primitives()
{
    static bool done = false;
    if (done) return;
    done = true;
    const float pi = float(M_PI);
    g_circle_vbo = g_primitive_printer.init_circle(1.f, 50, 2.f * pi);
    g_arc_circle_vbo = g_primitive_printer.init_arc_circle(1.f, 25, pi);
    g_circle_lr_vbo = g_primitive_printer.init_circle(1.f, 10, 2.f * pi);
    g_arc_circle_lr_vbo = g_primitive_printer.init_arc_circle(1.f, 5, pi);
}

} // namespace Gizmo_fixture
