#pragma once

#include "utils/gl_utils/gl_includes.hpp"
#include "utils/gl_utils/glassert.hpp"
#include "utils/gl_utils/glsave.hpp"

#include <list>
#include <map>

/// One frame-buffer object (or the window's own frame buffer, id 0) with an
/// optional depth/stencil render buffer and attached 2D textures.
///
/// A binding that would change nothing is skipped. Frame-buffer names belong to
/// one context: what is bound is asked of the current context, and every frame
/// buffer is registered under its context and name, so that viewports with
/// contexts of their own neither skip a needed binding nor mix up equal names.
/// A frame buffer is used and destroyed with the context it was made in current.
///
/// It cannot be copied. A move hands the frame buffer over (the registration
/// follows it) and leaves the moved-from object standing for nothing: its
/// destructor deletes and unregisters nothing.
class GlFbo
{
public:
    enum Components_flags : int { COLOR = 1, DEPTH = 2, STENCIL = 4 };

    /// `main` stands for the window's frame buffer (only one may exist);
    /// otherwise a frame-buffer name is generated. Nothing is bound.
    GlFbo(bool main, Components_flags flags);

    ~GlFbo();

    GlFbo(const GlFbo&) = delete;
    GlFbo& operator=(const GlFbo&) = delete;
    GlFbo(GlFbo&& other) noexcept;
    /// Deletes the frame buffer this object stood for (its context current), then
    /// takes other's.
    GlFbo& operator=(GlFbo&& other) noexcept;

    /// Binds unless this frame buffer is already bound in the current context.
    void bind()
    {
        if (_id == currently_bound()) return;
        glAssert(glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, _id));
    }

    /// Puts the saved draw buffer back (colour-less frame buffers), then binds 0.
    void unbind()
    {
        if (!(_flags & COLOR)) _draw_buffer_save.restore();
        if (currently_bound() != 0) glAssert(glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0));
    }

    /// Binds and makes this frame buffer the rendering target: write masks from
    /// the write flags, viewport over the whole render size. It must be complete.
    void use_as_target();

    /// True when complete; otherwise writes the incompleteness line. Must be bound.
    bool check() const;

    /// Stores the size and (re)grows the render buffer. Must be bound (unless main).
    void set_render_size(int width, int height);

    /// (Re)creates the render-buffer storage and attaches it where no texture sits.
    void update_RBO();

    /// Notes a texture to attach at the next update_attachments().
    void record_tex_attachment(GLenum attachment, GLuint tex);
    /// Notes an attachment point to clear at the next update_attachments().
    void record_tex_detachment(GLenum attachment);

    /// Applies the notes; `reattach_all` attaches the current textures again
    /// (after they got new storage). Must be bound.
    void update_attachments(bool reattach_all);

    /// Clears the buffers asked for that this frame buffer has and writes. Must be bound.
    void clear_buffers(int flags);

    void set_blending(GLenum funcSrc, GLenum funcDst, GLenum eq);

    /// Sets the OpenGL write masks of the buffers asked for from the write flags.
    void apply_modify(int flags);

    void assert_bound() const
    {
        const GLuint _currently_bound = currently_bound();
        assert(_id == _currently_bound);
    }

    GLuint id() const { return _id; }
    int width() const { return _width; }
    int height() const { return _height; }

    /// Binds a frame buffer for the length of a block, then puts the previous one back.
    class Scoped_binder
    {
    public:
        explicit Scoped_binder(GLuint id);
        ~Scoped_binder();
        Scoped_binder(const Scoped_binder&) = delete;
        Scoped_binder& operator=(const Scoped_binder&) = delete;

    private:
        GLuint _old_bound;
        GLuint _new_bound;
    };

    /// The frame buffer bound (for drawing) in the current context.
    static GLuint currently_bound();
    /// The live frame buffer of the current context with this name (the main
    /// one under 0), or null.
    static GlFbo* find(GLuint id);

    /// Draw buffer in force before a colour-less frame buffer became the target.
    static GLDrawBufferSave& _draw_buffer_save;

private:
    /// Deletes the render buffer and the frame buffer and unregisters them.
    void destroy();
    /// Takes every member of other, which then stands for nothing; registers this object.
    void take(GlFbo& other);

    const void* _context; ///< the context the name belongs to
    GLuint _id;
    int _width, _height;
    GLuint _rbo;
    std::map<GLenum, GLuint> _attached_tex;
    std::map<GLenum, GLuint> _tex_to_attach;
    std::list<GLenum> _tex_to_detach;
    bool _depth_is_tex;
    bool _stencil_is_tex;
    Components_flags _flags;
    int _stencil_mask;
    bool _color_write, _depth_write, _stencil_write;
    GLenum _rbo_format;
    bool _live; ///< false once moved from: the object stands for no frame buffer
};

inline GlFbo::Components_flags operator|(GlFbo::Components_flags a, GlFbo::Components_flags b)
{
    return GlFbo::Components_flags(int(a) | int(b));
}
