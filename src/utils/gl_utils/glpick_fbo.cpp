/*
 * Draws object and primitive indices into an off-screen integer texture and reads back the one
 * pixel under the cursor. The constructor builds the textures, frame buffer and program use; each
 * pick then runs begin(), set_name() with draws, and end(). begin() stores the pixel in bottom-up
 * coordinates, and end() checks it against the frame buffer's size before reading.
 */
#include "utils/gl_utils/glpick_fbo.hpp"

#include "utils/gl_utils/glassert.hpp"
#include "utils/gl_utils/glfbo.hpp"
#include "utils/gl_utils/gltex2d.hpp"
#include "utils/gl_utils/shader_picking.hpp"
#include "utils/gl_utils/shader_prog.hpp"

#include <algorithm>

namespace {

void allocate_color(GlTex2D& tex)
{
    // Integer internal formats need an integer pixel format.
    tex.bind();
    tex.allocate(GL_UNSIGNED_INT, GL_RG_INTEGER, nullptr);
}

void allocate_depth(GlTex2D& tex)
{
    tex.bind();
    tex.allocate(GL_FLOAT, GL_DEPTH_COMPONENT, nullptr);
}

} // namespace

GlPick_FBO::GlPick_FBO(int width, int height) : _is_pick_init(false), _x(0), _y(0)
{
    width = std::max(width, 1);
    height = std::max(height, 1);

    _fbo = std::make_unique<GlFbo>(false, GlFbo::COLOR | GlFbo::DEPTH);

    _color_tex = std::make_unique<GlTex2D>(width, height, 0, GL_NEAREST, GL_CLAMP, GL_RG32UI);
    allocate_color(*_color_tex);
    _depth_tex =
        std::make_unique<GlTex2D>(width, height, 0, GL_NEAREST, GL_CLAMP, GL_DEPTH_COMPONENT);
    allocate_depth(*_depth_tex);
    GlTex2D::unbind();

    _fbo->bind();
    _fbo->set_render_size(width, height);
    _fbo->record_tex_attachment(GL_COLOR_ATTACHMENT0_EXT, _color_tex->id());
    _fbo->record_tex_attachment(GL_DEPTH_ATTACHMENT_EXT, _depth_tex->id());
    _fbo->update_attachments(false);
    assert(_fbo->check());
    _fbo->unbind();

    _program = Shader_picking::Holder::User(Shader_picking::holder());
}

GlPick_FBO::~GlPick_FBO()
{
    // The frame buffer before its textures; the program goes last, with _program.
    _fbo.reset();
    _color_tex.reset();
    _depth_tex.reset();
}

// Defaulted here because the header only declares GlFbo and GlTex2D, and unique_ptr needs their
// full types to delete them.
GlPick_FBO::GlPick_FBO(GlPick_FBO&&) noexcept = default;
GlPick_FBO& GlPick_FBO::operator=(GlPick_FBO&&) noexcept = default;

void GlPick_FBO::begin(int x, int y, GLfloat* mvp)
{
    _x = x;
    // OpenGL counts rows from the bottom: with a height of 600, row 0 becomes 599 and row 599
    // becomes 0.
    _y = _fbo->height() - 1 - y;
    // clang-format off
    glAssert(glClearColor( 0, 0, 0, 0 ));
    // clang-format on
    _fbo->use_as_target();
    // Follows use_as_target(), so the clear reaches this frame buffer and its write masks are
    // already set.
    _fbo->clear_buffers(GlFbo::COLOR | GlFbo::DEPTH);
    Shader_picking::g_shader->use();
    Shader_picking::g_shader->set_mat4x4("MVP", mvp, 1, false);
    _is_pick_init = true;
}

void GlPick_FBO::set_name(unsigned int id)
{
    assert(_is_pick_init);
    Shader_picking::g_shader->set_uniform("g_object_idx", int(id));
}

GlPick_FBO::Ids GlPick_FBO::end()
{
    assert(_is_pick_init);
    _is_pick_init = false;
    Shader_prog::unuse();
    _fbo->unbind();

    // Outside the buffer the driver writes nothing: no hit rather than garbage.
    if (_x < 0 || _y < 0 || _x >= _fbo->width() || _y >= _fbo->height()) return Ids{-1, -1};

    // Stored values are one above the returned index: 1 comes back as 0, and 3 as 2.
    GLuint tmp[2] = {0, 0};
    // Only the read binding changes; drawing stays on frame buffer 0, which unbind() has just
    // restored.
    glAssert(glBindFramebufferEXT(GL_READ_FRAMEBUFFER_EXT, _fbo->id()));
    glAssert(glReadBuffer(GL_COLOR_ATTACHMENT0_EXT));
    glAssert(glReadPixels(_x, _y, 1, 1, GL_RG_INTEGER, GL_UNSIGNED_INT, tmp));
    glAssert(glReadBuffer(0));
    glAssert(glBindFramebufferEXT(GL_READ_FRAMEBUFFER_EXT, 0));
    // The background's 0 wraps to -1.
    return Ids{int(tmp[0] - 1u), int(tmp[1] - 1u)};
}

void GlPick_FBO::resize(int width, int height)
{
    width = std::max(width, 1);
    height = std::max(height, 1);
    _color_tex->set_size(width, height);
    allocate_color(*_color_tex);
    _depth_tex->set_size(width, height);
    allocate_depth(*_depth_tex);
    GlTex2D::unbind();

    _fbo->bind();
    // Also updates the height and width that begin() and end() use to flip and check the pixel.
    _fbo->set_render_size(width, height);
    _fbo->update_attachments(true);
    _fbo->unbind();
}
