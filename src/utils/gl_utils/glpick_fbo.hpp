#pragma once

#include "utils/gl_utils/gl_includes.hpp"
#include "utils/gl_utils/shader_picking.hpp"

#include <memory>

class GlFbo;
class GlTex2D;

/// Finds what is drawn under one pixel: between begin() and end() the caller
/// draws candidates with a shared program that writes the object index given to
/// set_name() and the primitive index within the draw call into an off-screen
/// integer texture; end() reads the pixel back.
///
///     pick.begin(x, y, mvp);
///     for each candidate: set its matrices, pick.set_name(index), draw it;
///     GlPick_FBO::Ids ids = pick.end();
///
/// Draw with depth testing on for the nearest surface to win.
///
/// Primitive indices count within one draw call. Note that Mesa merges
/// consecutive glBegin/glEnd pairs of the same mode into one draw, so the
/// primitive index then continues across those pairs unless a state change
/// (such as set_name) separates them.
///
/// It cannot be copied; a move hands over the frame buffer, its textures and the
/// use of the program, and leaves the moved-from picker owning nothing.
class GlPick_FBO
{
public:
    /// Indices of what was drawn at the picked pixel, each -1 where nothing was.
    struct Ids
    {
        int _name_id;
        int _prim_id;
    };

    /// Sizes below 1 are taken as 1 (an empty frame buffer is incomplete).
    GlPick_FBO(int width, int height);
    /// Deletes the frame buffer and the textures; the last picker also the program.
    ~GlPick_FBO();

    GlPick_FBO(const GlPick_FBO&) = delete;
    GlPick_FBO& operator=(const GlPick_FBO&) = delete;
    GlPick_FBO(GlPick_FBO&&) noexcept;
    GlPick_FBO& operator=(GlPick_FBO&&) noexcept;

    /// `x`, `y` in window pixels with y counted from the top row. `mvp` is handed
    /// to the program's unused "MVP" uniform: geometry is placed by the current
    /// fixed-function matrices. Leaves the clear colour at (0, 0, 0, 0).
    void begin(int x, int y, GLfloat* mvp);

    /// Object index of the following draws.
    void set_name(unsigned int id);

    /// Ends the pick and reads the pixel given to begin(); (-1, -1) when that
    /// pixel lies outside the frame buffer.
    Ids end();

    /// Reallocates both textures at the new size (sizes below 1 taken as 1).
    void resize(int width, int height);

    bool _is_pick_init;

private:
    std::unique_ptr<GlFbo> _fbo;
    std::unique_ptr<GlTex2D> _color_tex;
    std::unique_ptr<GlTex2D> _depth_tex;
    int _x, _y;
    Shader_picking::Holder::User _program;
};
