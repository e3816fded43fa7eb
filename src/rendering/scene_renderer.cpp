#include "rendering/scene_renderer.hpp"

#include "rendering/camera.hpp"
#include "rendering/depth_peeling.hpp"
#include "rendering/marching_cubes/marching_cubes.hpp"
#include "rendering/render_context.hpp"
#include "rendering/scene_renderer_picker.hpp"
#include "scene_tree/obj.hpp"
#include "utils/color.hpp"
#include "utils/gl_utils/glassert.hpp"
#include "utils/gl_utils/glbuffer_obj.hpp"
#include "utils/gl_utils/glsave.hpp"

#include <cassert>

/// How the depth peeler draws the transparent objects: once per peeling pass, each at its world
/// transformation. Lives on the stack of one draw().
class Scene_renderer::Peel_functor : public Peeler::Render
{
public:
    Peel_functor(const Scene_renderer* renderer, Render_context* ctx,
                 const std::vector<Obj*>* transc_objs)
        : _renderer(renderer), _ctx(ctx), _transc_objs(transc_objs)
    {
    }

    void draw_transc_objs() override
    {
        const Transfo eye = _renderer->_cam->get_eye_transfo();
        for (Obj* obj : *_transc_objs)
            _renderer->draw_object(obj, eye);
    }

    const Scene_renderer* _renderer;
    Render_context* _ctx;
    const std::vector<Obj*>* _transc_objs;
};

Scene_renderer::Scene_renderer(const Camera* cam, Scene_tree* tree, int width, int height)
    : _render_ctx(), _cam(cam), _picker(), _tree(tree), _lists(), _peel_alpha(0.5f)
{
    _render_ctx = std::make_unique<Render_context>(width, height);
    _picker = std::make_unique<Scene_picker>(this, tree);
    Marching_cubes::init();
}

Scene_renderer::~Scene_renderer()
{
    _render_ctx.reset();
    _picker.reset();
    Marching_cubes::clean();
}

void Scene_renderer::update_scene(const Scene_tree* tree)
{
    _lists.update(tree);
}

void Scene_renderer::clear_background()
{
    const Color cl(0.1f, 0.1f, 0.1f, 1.f);
    glAssert(glClearColor(cl.r, cl.g, cl.b, cl.a));
    glAssert(glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT));
}

void Scene_renderer::setup_camera()
{
    glAssert(glMatrixMode(GL_PROJECTION));
    glAssert(glLoadIdentity());
    glAssert(glViewport(0, 0, _cam->width(), _cam->height()));
    _cam->gl_mult_projection();
    glAssert(glMatrixMode(GL_MODELVIEW));
    glLoadIdentity();

    // Given while the model-view is the identity: a positional light at the eye, which follows
    // the camera.
    const GLfloat ambient[4] = {0.1f, 0.1f, 0.1f, 1.f};
    const GLfloat white[4] = {1.f, 1.f, 1.f, 1.f};
    const GLfloat position[4] = {0.f, 0.f, 0.f, 1.f};
    glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
    glLightfv(GL_LIGHT0, GL_SPECULAR, white);
    glLightfv(GL_LIGHT0, GL_POSITION, position);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    // One check for the unguarded calls above.
    glAssert_val(glIsEnabled(GL_LIGHT0));

    _cam->lookat();
}

bool Scene_renderer::draw()
{
    update_scene(_tree);
    const int width = _render_ctx->_width;
    const int height = _render_ctx->_height;
    const Transfo eye = _cam->get_eye_transfo();

    clear_background();
    setup_camera();
    if (_tree == nullptr) return false;

    glAssert(glEnable(GL_DEPTH_TEST));

    // The implicit surfaces are opaque: they go first, so that the transparent objects are
    // composited over them (and hidden behind them) rather than hiding them.
    for (Obj* obj : _lists._polygonize_objs)
        draw_polygonize_obj(obj, eye);

    const std::vector<Obj*>& transc = _lists._transc_objs;
    if (!transc.empty()) {
        // The peeler drops transparent fragments behind the background depth and composites the
        // layers over the frame: the background is what has been drawn so far.
        read_depth_into(*_render_ctx->_pbo_depth, width, height);
        Peel_functor functor(this, _render_ctx.get(), &transc);
        Peeler& peeler = *_render_ctx->_peeler;
        peeler.set_render_func(&functor);
        peeler.set_background(width, height, _render_ctx->_pbo_color.get(),
                              _render_ctx->_pbo_depth.get());
        peeler.peel(_peel_alpha);
        // The functor dies with this scope.
        peeler.set_render_func(nullptr);

        // The transparent objects once more, into the depth buffer only, pushed slightly back so
        // that their outlines and wires win over their own surface. The savers restore in the
        // reverse order of their making.
        GLColorMaskSave color_mask;
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        GLPolygonOffsetSave offset(1.1f, 4.f);
        GLEnabledSave offset_fill(GL_POLYGON_OFFSET_FILL, true, GL_TRUE);
        const Transfo eye_now = _cam->get_eye_transfo();
        for (Obj* obj : transc)
            draw_object(obj, eye_now);
    }

    draw_outlined_objects(eye);
    draw_wired_objects(eye);
    draw_parent_dot_lines(eye);
    for (Obj* obj : _lists._plain_objs)
        draw_object(obj, eye);

    // What the viewport draws after the scene (grid, gizmo) starts from the camera's view.
    // clang-format off
    glAssert(glLoadMatrixf( eye.transpose().m ));
    // clang-format on
    return false;
}

void Scene_renderer::read_depth_into(const GlBuffer_obj& pbo, int width, int height)
{
    assert(pbo.size() >= width * height);
    glAssert(glBindBuffer(GL_PIXEL_PACK_BUFFER, pbo.get_id()));
    glAssert(glReadPixels(0, 0, width, height, GL_DEPTH_COMPONENT, GL_FLOAT, nullptr));
    glAssert(glBindBuffer(GL_PIXEL_PACK_BUFFER, 0));
}
