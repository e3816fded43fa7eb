/*
 * Wraps OpenGL frame buffers and lists the live ones in a registry, which the constructor fills,
 * moves repoint and destroy() empties. A new object has no size: set_render_size() stores one and
 * gives the render buffer its storage, the record functions queue texture changes, and
 * update_attachments() carries them out. Then use_as_target() directs drawing to the frame buffer
 * and unbind() goes back to 0. All objects share one draw-buffer saver, so on colour-less frame
 * buffers these last two calls have to come in pairs.
 */
#include "utils/gl_utils/glfbo.hpp"

#include "utils/gl_utils/gl_context.hpp"

#include <iostream>
#include <utility>

namespace {

/// Live frame buffers by context, then by name; a context appears while it has one.
std::map<const void*, std::map<GLuint, GlFbo*>> g_FBOs_by_context;

} // namespace

// Never destroyed: its restore must not run at exit, after the contexts are gone.
GLDrawBufferSave& GlFbo::_draw_buffer_save = *new GLDrawBufferSave();

// The size stays -1 by -1 until set_render_size() is called. glViewport rejects negative sizes, so
// that call has to come before use_as_target().
GlFbo::GlFbo(bool main, Components_flags flags)
    : _context(current_gl_context()), _id(0), _width(-1), _height(-1), _rbo(0),
      _depth_is_tex(false), _stencil_is_tex(false), _flags(flags), _stencil_mask(255),
      _color_write(true), _depth_write(true), _stencil_write(true), _rbo_format(0), _live(true)
{
    // One window frame buffer per context.
    std::map<GLuint, GlFbo*>& _id_to_FBO = g_FBOs_by_context[_context];
    // clang-format off
    assert((!main) || (_id_to_FBO.find( 0 ) == _id_to_FBO.end() ));
    // clang-format on
    if (!main) {
        glAssert(glGenFramebuffersEXT(1, &_id));
        // Stencil is tested first because the packed format holds depth as well: DEPTH | STENCIL
        // is 6 and gets the packed format, COLOR | DEPTH is 3 and gets plain depth. With COLOR
        // alone the format stays 0 and must not be used for storage.
        if (_flags & STENCIL)
            _rbo_format = GL_DEPTH24_STENCIL8_EXT;
        else if (_flags & DEPTH)
            _rbo_format = GL_DEPTH_COMPONENT24;
    }
    _id_to_FBO[_id] = this;
}

GlFbo::~GlFbo()
{
    if (_live) destroy();
}

GlFbo::GlFbo(GlFbo&& other) noexcept : _live(false)
{
    take(other);
}

GlFbo& GlFbo::operator=(GlFbo&& other) noexcept
{
    if (this != &other) {
        // The old names are deleted before take() overwrites them, since nothing could free them
        // afterwards.
        if (_live) destroy();
        take(other);
    }
    return *this;
}

void GlFbo::take(GlFbo& other)
{
    _context = other._context;
    _id = std::exchange(other._id, 0u);
    _width = other._width;
    _height = other._height;
    _rbo = std::exchange(other._rbo, 0u);
    _attached_tex = std::move(other._attached_tex);
    _tex_to_attach = std::move(other._tex_to_attach);
    _tex_to_detach = std::move(other._tex_to_detach);
    _depth_is_tex = other._depth_is_tex;
    _stencil_is_tex = other._stencil_is_tex;
    _flags = other._flags;
    _stencil_mask = other._stencil_mask;
    _color_write = other._color_write;
    _depth_write = other._depth_write;
    _stencil_write = other._stencil_write;
    _rbo_format = other._rbo_format;
    _live = std::exchange(other._live, false);
    if (!_live) return;
    // The registration follows the frame buffer.
    GlFbo*& registered = g_FBOs_by_context[_context][_id];
    // Otherwise find() would go on returning the moved-from object.
    if (registered == &other) registered = this;
}

void GlFbo::destroy()
{
    // In another context the name would delete that context's frame buffer.
    assert(current_gl_context() == _context);
    {
        // Deleting the bound frame buffer makes OpenGL fall back to 0, and the
        // binder then has nothing to put back.
        Scoped_binder binder(_id);
        // clang-format off
        if (_rbo != 0) glAssert(glDeleteRenderbuffersEXT(1, &_rbo));
        if (_id != 0) glAssert(glDeleteFramebuffersEXT (1, &_id ));
        // clang-format on
    }
    std::map<GLuint, GlFbo*>& id_to_FBO = g_FBOs_by_context[_context];
    auto it = id_to_FBO.find(_id);
    if (it != id_to_FBO.end() && it->second == this) id_to_FBO.erase(it);
    // A context made later at the same address must not find stale entries.
    if (id_to_FBO.empty()) g_FBOs_by_context.erase(_context);
    _live = false;
}

GLuint GlFbo::currently_bound()
{
    GLint id = 0;
    glAssert(glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING_EXT, &id));
    return GLuint(id);
}

// Uses find() on both maps because operator[] would insert an empty entry for a context that has
// no frame buffers.
GlFbo* GlFbo::find(GLuint id)
{
    auto ctx = g_FBOs_by_context.find(current_gl_context());
    if (ctx == g_FBOs_by_context.end()) return nullptr;
    auto it = ctx->second.find(id);
    return it == ctx->second.end() ? nullptr : it->second;
}

void GlFbo::use_as_target()
{
    bind();
    if (!(_flags & COLOR)) {
        // The draw buffer is state of the bound frame buffer object, so it is saved after the
        // bind, and unbind() restores it before binding 0. It is set to none ahead of the
        // completeness check, which can fail while the draw buffer names a colour attachment that
        // does not exist.
        _draw_buffer_save.save();
        glAssert(glDrawBuffer(0));
    }
    assert(check());
    const GLboolean c = _color_write ? GL_TRUE : GL_FALSE;
    // Write masks belong to the context, not to the frame buffer, so those of the previous target
    // would still apply here.
    glColorMask(c, c, c, c);
    glDepthMask(_depth_write ? GL_TRUE : GL_FALSE);
    glStencilMask(_stencil_write ? GLuint(_stencil_mask) : 0u);
    // clang-format off
    glAssert(glViewport (0, 0, _width, _height));
    // clang-format on
}

bool GlFbo::check() const
{
    assert_bound();
    const GLenum status = glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT);
    if (status == GL_FRAMEBUFFER_COMPLETE_EXT) return true;

    const char* name = "Unknown ERROR";
    switch (status) {
    case GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT_EXT:
        name = "GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT_EXT";
        break;
    case GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT_EXT:
        name = "GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT_EXT";
        break;
    case GL_FRAMEBUFFER_INCOMPLETE_DIMENSIONS_EXT:
        name = "GL_FRAMEBUFFER_INCOMPLETE_DIMENSIONS_EXT";
        break;
    case GL_FRAMEBUFFER_INCOMPLETE_FORMATS_EXT:
        name = "GL_FRAMEBUFFER_INCOMPLETE_FORMATS_EXT";
        break;
    case GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER_EXT:
        name = "GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER_EXT";
        break;
    case GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER_EXT:
        name = "GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER_EXT";
        break;
    case GL_FRAMEBUFFER_UNSUPPORTED_EXT:
        name = "GL_FRAMEBUFFER_UNSUPPORTED_EXT";
        break;
    default:
        break;
    }
    std::cerr << "FBO::check() : FBO " << _id << " not complete (error = " << status
              << ") : " << name << std::endl;
    return false;
}

void GlFbo::set_render_size(int width, int height)
{
    _width = width;
    _height = height;
    // The window system owns the storage of frame buffer 0, so only the size is recorded, for the
    // viewport.
    if (_id == 0) return;
    assert_bound();
    if (_flags & (DEPTH | STENCIL)) update_RBO();
}

// The guarded calls keep their exact text on one line each: it is what an error report shows.
// clang-format off
void GlFbo::update_RBO()
{
    if (_id == 0) return;
    // The name is made once and kept; later calls only replace its storage, which discards the old
    // contents.
    if (_rbo == 0) glAssert(glGenRenderbuffersEXT (1, &_rbo));
    glAssert(glBindRenderbufferEXT (GL_RENDERBUFFER_EXT, _rbo));
    glAssert(glRenderbufferStorageEXT (GL_RENDERBUFFER_EXT, _rbo_format, _width, _height));
    glAssert(glBindRenderbufferEXT (GL_RENDERBUFFER_EXT, 0));
    // While a texture holds the attachment point, the render buffer is still resized but stays
    // detached, so it has the right size when update_attachments() puts it back.
    if ((_flags & DEPTH) && !_depth_is_tex)
        glAssert(glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT, _rbo));
    if ((_flags & STENCIL) && !_stencil_is_tex)
        glAssert(glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_STENCIL_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT, _rbo));
}

void GlFbo::record_tex_attachment(GLenum attachment, GLuint tex)
{
    if (_id == 0) return;
    // A second note for the same attachment point replaces the first, so only the last texture is
    // attached.
    _tex_to_attach[attachment] = tex;
}

void GlFbo::record_tex_detachment(GLenum attachment)
{
    if (_id == 0) return;
    // Detachments run before attachments whatever the order of recording: a point noted in both
    // lists ends up with its new texture.
    _tex_to_detach.push_back(attachment);
}

void GlFbo::update_attachments(bool reattach_all)
{
    if (_id == 0) return;
    assert_bound();
    // The state before the update is kept so that only the net change matters. If depth texture 5
    // is detached and 6 attached in one update, the flag goes true, false, true, and the render
    // buffer is neither removed nor put back.
    const bool depth_was_tex = _depth_is_tex;
    const bool stencil_was_tex = _stencil_is_tex;

    for (auto it = _tex_to_detach.begin(); it != _tex_to_detach.end(); ++it) {
        glAssert(glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, *it, GL_TEXTURE_2D, 0, 0));
        _attached_tex.erase(*it);
        if (*it == GL_DEPTH_ATTACHMENT_EXT) _depth_is_tex = false;
        if (*it == GL_STENCIL_ATTACHMENT_EXT) _stencil_is_tex = false;
    }
    _tex_to_detach.clear();

    // After the textures got new storage.
    if (reattach_all) {
        // Runs after the detachments, so a texture just taken away is not attached again.
        for (auto it = _attached_tex.begin(); it != _attached_tex.end(); ++it)
            glAssert(glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, it->first, GL_TEXTURE_2D, it->second, 0));
    }

    // Map order: colour attachments before depth before stencil.
    for (auto it_attach = _tex_to_attach.begin(); it_attach != _tex_to_attach.end(); ++it_attach) {
        if (it_attach->first == GL_DEPTH_ATTACHMENT_EXT) {
            if (!depth_was_tex)
                glAssert(glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT, 0));
            _depth_is_tex = true;
        } else if (it_attach->first == GL_STENCIL_ATTACHMENT_EXT) {
            if (!stencil_was_tex)
                glAssert(glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_STENCIL_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT, 0));
            _stencil_is_tex = true;
        }
        glAssert(glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, it_attach->first, GL_TEXTURE_2D, it_attach->second, 0));
        _attached_tex[it_attach->first] = it_attach->second;
    }
    _tex_to_attach.clear();

    // A depth or stencil texture taken away: the render buffer takes its place again.
    if (depth_was_tex && !_depth_is_tex)
        glAssert(glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT, _rbo));
    // If no render buffer was ever made, _rbo is 0 and the call leaves the point empty.
    if (stencil_was_tex && !_stencil_is_tex)
        glAssert(glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_STENCIL_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT, _rbo));
}
// clang-format on

void GlFbo::clear_buffers(int flags)
{
    assert_bound();
    GLbitfield mask = 0;
    // A bit is set only when the buffer is requested, present and writable. Asking for COLOR |
    // DEPTH on a COLOR | STENCIL frame buffer clears colour alone; if nothing qualifies, the mask
    // is 0 and glClear has no effect.
    if ((flags & COLOR) && (_flags & COLOR) && _color_write) mask |= GL_COLOR_BUFFER_BIT;
    if ((flags & DEPTH) && (_flags & DEPTH) && _depth_write) mask |= GL_DEPTH_BUFFER_BIT;
    if ((flags & STENCIL) && (_flags & STENCIL) && _stencil_write) mask |= GL_STENCIL_BUFFER_BIT;
    glClear(mask);
}

// Blend state belongs to the context, so it stays in force after this frame buffer is unbound.
void GlFbo::set_blending(GLenum funcSrc, GLenum funcDst, GLenum eq)
{
    assert_bound();
    glAssert(glBlendFunc(funcSrc, funcDst));
    glAssert(glBlendEquation(eq));
}

void GlFbo::apply_modify(int flags)
{
    if (flags & COLOR) {
        const GLboolean c = _color_write ? GL_TRUE : GL_FALSE;
        glColorMask(c, c, c, c);
    }
    if (flags & DEPTH) glDepthMask(_depth_write ? GL_TRUE : GL_FALSE);
    if (flags & STENCIL) glStencilMask(_stencil_write ? GLuint(_stencil_mask) : 0u);
}

// The current binding is read before the new one is made. With 7 bound and 5 requested, 5 is bound
// here and 7 again in the destructor; with 5 already bound, neither makes a call.
GlFbo::Scoped_binder::Scoped_binder(GLuint id)
    : _old_bound(GlFbo::currently_bound()), _new_bound(id)
{
    if (_old_bound != _new_bound) {
        // clang-format off
        glAssert(glBindFramebufferEXT (GL_FRAMEBUFFER_EXT, id));
        // clang-format on
    }
}

GlFbo::Scoped_binder::~Scoped_binder()
{
    // Compares the two recorded names, not the present binding: when they are equal, a different
    // binding made inside the block is left as it is.
    if (_old_bound != _new_bound) {
        // clang-format off
        glAssert(glBindFramebufferEXT (GL_FRAMEBUFFER_EXT, _old_bound));
        // clang-format on
    }
}
