#pragma once

// One viewport's scene for renderer and picker tests: an off-screen target with depth and stencil
// (what a viewport's frame buffer offers), a camera on the +z axis looking at the origin, a scene
// tree and a scene renderer over them. Objects are quads drawn in immediate mode (Quad_obj).

#include "rendering/camera.hpp"
#include "rendering/render_context.hpp"
#include "rendering/scene_renderer.hpp"
#include "rendering/scene_renderer_picker.hpp"
#include "scene_tree/scene_tree.hpp"
#include "support/gizmo_fixture.hpp"
#include "support/gl_offscreen.hpp"
#include "support/test_obj.hpp"
#include "utils/color.hpp"
#include "utils/gl_utils/glsave.hpp"

#include <gtest/gtest.h>

#include <memory>

/// A square of half side _half in the z = 0 plane of its frame. While Obj::_use_shader is on it
/// draws in its own colour and alpha, unlit (as a shaded mesh would decide its own colour);
/// while it is off (outline wires, ids) it draws in the current colour with the current state.
class Quad_obj : public Test_obj
{
public:
    Quad_obj(const Color& color, float half) : _color(color), _half(half) {}
    void draw() override
    {
        Test_obj::draw();
        if (Obj::_use_shader) {
            GLEnabledSave lighting(GL_LIGHTING, true, GL_FALSE);
            glColor4f(_color.r, _color.g, _color.b, _color.a);
            quad();
        } else {
            quad();
        }
    }
    void quad() const
    {
        glBegin(GL_QUADS);
        glNormal3f(0.f, 0.f, 1.f);
        glVertex3f(-_half, -_half, 0.f);
        glVertex3f(_half, -_half, 0.f);
        glVertex3f(_half, _half, 0.f);
        glVertex3f(-_half, _half, 0.f);
        glEnd();
    }
    Color _color;
    float _half;
};

class Scene_fixture : public ::testing::Test
{
public:
    typedef std::array<int, 3> Rgb;
    static constexpr int k_width = 240;
    static constexpr int k_height = 180;

    Scene_fixture() : target(k_width, k_height)
    {
        GLint stencil_bits = 0;
        glGetIntegerv(GL_STENCIL_BITS, &stencil_bits);
        EXPECT_GE(stencil_bits, 1) << "the outlines need a stencil buffer";
        cam.set_pos(Vec3_cu(0.f, 0.f, 10.f));
        cam.set_dir_and_up(Vec3_cu(0.f, 0.f, -1.f), Vec3_cu(0.f, 1.f, 0.f));
        cam.set_viewport(0, 0, k_width, k_height);
        renderer = std::make_unique<Scene_renderer>(&cam, &tree, k_width, k_height);
    }

    /// A quad registered under parent (null: the root) at the world position.
    Quad_obj* add_quad(const Color& color, float half, const Point_cu& at, Obj* parent = nullptr,
                       int render_mode = EObj::PLAIN)
    {
        Quad_obj* q = new Quad_obj(color, half);
        q->_local_frame = Transfo::translate(Vec3_cu(at.x, at.y, at.z));
        q->_render_mode = render_mode;
        tree.register_obj(q, parent);
        return q;
    }

    /// Window pixel (x, y from the bottom) of a world point.
    Vec2i_cu to_pixel(const Point_cu& p) const
    {
        const Point_cu w = cam.project(p);
        return Vec2i_cu(int(w.x), int(w.y));
    }
    /// Colour of the pixel (x, y from the bottom) of the last frame.
    Rgb pixel(int x, int y) const
    {
        const std::array<int, 4> px = target.pixel(x, y);
        return Rgb{px[0], px[1], px[2]};
    }
    Rgb pixel_at(const Point_cu& p) const
    {
        const Vec2i_cu px = to_pixel(p);
        return pixel(px.x, px.y);
    }
    bool colour_near(const Point_cu& p, const Rgb& rgb, int radius = 1, int tolerance = 2) const
    {
        return Gizmo_fixture::colour_near(target, cam, p, rgb, radius, tolerance);
    }

    /// A pick at the window pixel of a world point, as the selection controller makes it.
    bool pick(const Point_cu& p, Data_set& res)
    {
        Picker::Params params;
        params.camera = cam;
        params.pick_fbo = renderer->render_ctx()->_pick_fbo.get();
        // The pixel that holds p, y counted from the top.
        const Vec2i_cu px = to_pixel(p);
        const bool hit =
            renderer->picker()->select(res, Vec2i_cu(px.x, cam.height() - 1 - px.y), params);
        // The pick leaves its own frame buffer bound.
        target.bind();
        return hit;
    }

    Gl_offscreen target;
    Camera cam;
    Scene_tree tree;
    std::unique_ptr<Scene_renderer> renderer;
};
