// The drawing passes of Scene_renderer that run after the camera is set up.

#include "rendering/scene_renderer.hpp"

#include "hrbf/node_implicit_surface.hpp"
#include "rendering/marching_cubes/grid_layout.hpp"
#include "rendering/marching_cubes/marching_cubes.hpp"
#include "rendering/scene_renderer_picker.hpp"
#include "scene_tree/obj.hpp"
#include "scene_tree/obj_draw_guards.hpp"
#include "scene_tree/scene_tree.hpp"
#include "utils/gl_utils/gl_utils.hpp"
#include "utils/gl_utils/glassert.hpp"
#include "utils/gl_utils/glsave.hpp"

#include <cassert>
#include <iostream>

Node_implicit_surface* Scene_renderer::implicit_surface(Obj* obj)
{
    Node_implicit_surface* surface = dynamic_cast<Node_implicit_surface*>(obj);
    if (surface == nullptr)
        std::cerr << "ERROR: the object \"" << obj->_name << "\" (kind " << obj->type_object()
                  << ", render mode " << obj->_render_mode << ") is not an implicit surface."
                  << std::endl;
    // The message goes out first because the assert text can't name the object; std::endl flushes
    // it before the abort.
    assert(surface != nullptr);
    return surface;
}

void Scene_renderer::load_object_matrix(const Obj* obj, const Transfo& eye) const
{
    // The transformation dates from the last update_scene, so an object moved since then is drawn
    // at its old place. glLoadMatrixf wants column-major order, hence the transpose, and it
    // replaces the current matrix: callers need no push between objects, but the matrix mode must
    // be model-view.
    const Transfo tr = _lists._global_tr.at(obj);
    // clang-format off
    glAssert(glLoadMatrixf( (eye * tr).transpose().m ));
    // clang-format on
}

void Scene_renderer::draw_object(Obj* obj, const Transfo& eye) const
{
    load_object_matrix(obj, eye);
    obj->draw();
}

void Scene_renderer::draw_polygonize_obj(Obj* obj, const Transfo& eye) const
{
    load_object_matrix(obj, eye);
    const Node_implicit_surface* surface = implicit_surface(obj);
    // Rendering takes no argument and draws what the last fill left in the shared grid, so each
    // surface is filled and rendered before the next one.
    Marching_cubes::fill_3D_grid_with_scalar_field(surface);
    Marching_cubes::render_scalar_field();
    // A selected object gets its box from the outline pass.
    if (obj->_is_selected) return;
    draw_box_of(surface, Color(1.f, 1.f, 1.f, 1.f), 1.f);
}

void Scene_renderer::draw_box_of(const Node_implicit_surface* surface, const Color& color,
                                 float line_width)
{
    const BBox_cu box = surface->get_bbox();
    // An empty or non-finite box is neither sampled nor drawn.
    if (!Marching_cubes::is_drawable_box(box)) return;
    glColor4f(color.r, color.g, color.b, color.a);
    GLLineWidthSave width(line_width);
    Gl_utils::draw(box);
}

void Scene_renderer::draw_outlined_objects(const Transfo& eye) const
{
    for (Obj* obj : _lists._outlined_objs) {
        load_object_matrix(obj, eye);
        if (obj->type_object() == EObj::HRBF)
            draw_box_of(implicit_surface(obj), Color(1.f, 0.66f, 0.251f, 1.f), 1.5f);
        else
            draw_object_outline(obj);
    }
}

void Scene_renderer::draw_object_outline(Obj* obj) const
{
    GLEnabledSave lighting(GL_LIGHTING, true, GL_FALSE);
    // With the depth test off, the mask covers the object's whole projection, parts behind other
    // objects included.
    GLEnabledSave depth_test(GL_DEPTH_TEST, true, GL_FALSE);
    GLDepthMaskSave depth_mask;
    glDepthMask(GL_FALSE);
    // The stencil isn't cleared between objects: the last draw touches only pixels that this
    // object's own wires or fill have just written, so marks left by an earlier object don't show.
    GLEnabledSave stencil_test(GL_STENCIL_TEST, true, GL_TRUE);
    GLColorMaskSave color_mask;
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);

    // 1 wherever the thick wires cover...
    glStencilOp(GL_REPLACE, GL_REPLACE, GL_REPLACE);
    glStencilFunc(GL_ALWAYS, 1, ~0u);
    draw_object_wires(obj);

    // ...then 0 under the filled shape, so 1 stays only where the wires stick out of it.
    glStencilFunc(GL_ALWAYS, 0, ~0u);
    {
        // Of a 3 pixel line centred on the silhouette, about half falls outside the fill and keeps
        // its 1; the wires inside the shape go back to 0.
        GLPolygonModeSave fill(GL_FILL);
        obj->draw();

        // Only this draw reaches the frame, writing colour and depth where the mask is 1. The
        // depth test is back on so that nearer objects already drawn can hide the outline.
        glAssert(glEnable(GL_DEPTH_TEST));
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glDepthMask(GL_TRUE);
        glStencilFunc(GL_EQUAL, 1, ~0u);
        glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
        draw_object_wires(obj);
    }
}

void Scene_renderer::draw_object_wires(Obj* obj) const
{
    if (obj == _picker->_active)
        glColor4f(1.f, 0.f, 0.f, 1.f);
    else
        glColor4f(0.5f, 0.f, 0.f, 1.f);
    GLLineWidthSave width(3.f);
    GLPolygonModeSave lines(GL_LINE);
    Use_shader_guard no_shader(false);
    // The word is VISIBLE alone for this draw, which drops the object's materials: 27 (the default
    // 11 plus USE_MATERIALS) becomes 1 here and is 27 again on return.
    Obj_flags_guard flags(obj, EObj::VISIBLE);
    obj->draw();
}

void Scene_renderer::draw_wired_objects(const Transfo& eye) const
{
    for (Obj* obj : _lists._wired_objs) {
        GLLineWidthSave width(1.f);
        GLPolygonModeSave lines(GL_LINE);
        GLEnabledSave lighting(GL_LIGHTING, true, GL_FALSE);
        // Unlike draw_object_wires, this keeps the object's flag word and shader setting.
        draw_object(obj, eye);
    }
}

void Scene_renderer::draw_parent_dot_lines(const Transfo& eye) const
{
    // The pattern alternates its bits from a 0 in the lowest, and the factor 5 stretches each: 5
    // pixels off, then 5 on.
    glLineStipple(5, 0xAAAA);
    GLEnabledSave stipple(GL_LINE_STIPPLE, true, GL_TRUE);
    GLLineWidthSave width(2.f);
    GLEnabledSave lighting(GL_LIGHTING, true, GL_FALSE);
    GLEnabledSave texture(GL_TEXTURE_2D, true, GL_FALSE);
    // The lines are given in eye coordinates.
    // clang-format off
    glAssert(glLoadMatrixf( Transfo::identity().transpose().m ));
    // clang-format on
    if (_tree == nullptr) return;
    for (const Obj* obj : _tree->_objs) {
        const Obj* parent = obj->_parent;
        // A parent without a parent is the root: in root, A, B, the link from A is skipped and the
        // one from B to A is drawn.
        if (parent == nullptr || parent->_parent == nullptr) continue;
        const Point_cu a = eye * _lists._global_tr.at(obj).get_org();
        const Point_cu b = eye * _lists._global_tr.at(parent).get_org();
        glBegin(GL_LINES);
        glColor3f(1.f, 0.f, 0.f);
        glVertex3f(a.x, a.y, a.z);
        glVertex3f(b.x, b.y, b.z);
        glEnd();
    }
}
