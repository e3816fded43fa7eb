#pragma once

// The OpenGL resources of one viewport that follow its size: the id-picking
// frame buffer, the two pixel buffers the depth peeler takes its background
// from, a frame-sized texture and the depth peeler. A plain holder: the scene
// renderer, the viewport widget and the selection controller read the members
// directly. Built, reshaped and destroyed with the viewport's context current.

#include <memory>

class GlBuffer_obj;
class GlPick_FBO;
class GlTex2D;
class Peeler;

class Render_context
{
public:
    /// Builds everything at this size (the first peeler and picking frame
    /// buffer of the process also build the shared programs).
    Render_context(int width, int height);
    /// The last peeler and picking frame buffer delete the shared programs.
    ~Render_context();

    Render_context(const Render_context&) = delete;
    Render_context& operator=(const Render_context&) = delete;

    /// Gives every resource new storage at this size, also when it is the
    /// current one: the colour buffer all zero bytes, the depth buffer all 1.0.
    void allocate(int width, int height);
    /// The viewport widget's resize: allocate().
    void reshape(int width, int height) { allocate(width, height); }

    int _width; ///< size of the last allocation
    int _height;
    std::unique_ptr<GlPick_FBO> _pick_fbo; ///< the viewport's id picking, at its size
    /// Pixel-unpack buffers of one 4-byte element per pixel: transparent black
    /// RGBA bytes, and the far depth 1.0 as floats; the peeler's background.
    std::unique_ptr<GlBuffer_obj> _pbo_color;
    std::unique_ptr<GlBuffer_obj> _pbo_depth;
    std::unique_ptr<GlTex2D> _frame_tex; ///< RGBA, linear, clamped; read by nothing yet
    std::unique_ptr<Peeler> _peeler;
};
