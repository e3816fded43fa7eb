#pragma once

// Order-independent transparency by front-to-back depth peeling. A Peeler draws
// the transparent geometry once to keep its nearest surface and five more times
// to peel the next ones, accumulates the layers front to back off-screen, and
// composites the result, over a background image, onto the frame buffer that was
// bound when peel() was called.
//
// Per frame, with the viewport's context current:
//
//     peeler.set_render_func(&callback);
//     peeler.set_background(width, height, colour_pbo, depth_pbo);
//     peeler.peel(alpha);
//
// The four programs of the passes are shared by every Peeler of the process: the
// first one builds them, the last one deletes them.

#include "utils/gl_utils/counted_gl_set.hpp"
#include "utils/gl_utils/gl_includes.hpp"

#include <memory>

class GlBuffer_obj;
class Shader_prog;

namespace Depth_peeling {

// Handles into the shared programs (null while they don't exist); they own nothing.
extern Shader_prog* g_shader_init;   ///< draws the nearest layer into the accumulation
extern Shader_prog* g_shader_peel;   ///< draws the next layer behind the last one
extern Shader_prog* g_shader_blend;  ///< adds a peeled layer under the accumulation
extern Shader_prog* g_shader_final;  ///< composites the accumulation over the frame
extern const int& count_peeler_inst; ///< live Peeler instances
extern bool is_shaders_init;         ///< the four programs exist
/// The four programs exist and each compiled both stages and linked; while
/// false, peel() draws nothing.
extern bool is_shaders_usable;

/// The four programs, built from the "peeling" folder of g_shaders_dir (a
/// program that can't be used is named in one "[ERROR] " line on the standard
/// error stream); they publish the handles above while they exist.
struct Programs
{
    Programs();
    ~Programs();
    Programs(const Programs&) = delete;
    Programs& operator=(const Programs&) = delete;

    std::unique_ptr<Shader_prog> _init, _blend, _peel, _final;
};

/// The owner of the programs: every Peeler is one of its users.
typedef Counted_gl_set<Programs> Programs_holder;
inline Programs_holder& programs_holder()
{
    return Programs_holder::process_wide();
}

/// Deletes the programs that exist and builds the four again.
void init_shaders();
/// Deletes the programs that exist and marks them gone.
void delete_shaders();

} // namespace Depth_peeling

class Peeler
{
public:
    /// Draws the transparent geometry with the fixed-function arrays and the
    /// current matrices, while one of the pass programs is current.
    class Render
    {
    public:
        virtual ~Render() {}
        virtual void draw_transc_objs() = 0;
    };

    /// Counts the instance and builds the shared programs if they don't exist.
    /// Textures and frame buffers come with init_depth_peeling().
    Peeler();
    /// The last instance deletes the shared programs, then this one its
    /// textures and frame buffers. Must be initialised.
    ~Peeler();

    Peeler(const Peeler&) = delete;
    Peeler& operator=(const Peeler&) = delete;

    /// Creates the textures and frame buffers at this size (sizes below 1 taken
    /// as 1). Must not be initialised. Leaves the caller's texture bindings,
    /// active unit and frame buffer as they were.
    void init_depth_peeling(int width, int height);
    /// Deletes them. Must be initialised.
    void erase_gl_mem();
    /// erase_gl_mem() when initialised, then init_depth_peeling().
    void reinit_depth_peeling(int width, int height);

    /// The callback of the next peel(); not owned.
    void set_render_func(Render* render) { _render_func = render; }

    /// Uploads the background from two pixel-unpack buffers of at least
    /// width × height pixels each, rows from the bottom: `color` RGBA bytes
    /// (premultiplied; transparent black shows the frame through), `depth` one
    /// float per pixel (transparent fragments behind it are dropped).
    void set_background(int width, int height, const GlBuffer_obj* color,
                        const GlBuffer_obj* depth);

    /// Runs the passes: the callback is called six times. `alpha` scales the
    /// alpha of every transparent fragment. The result lands on the frame buffer
    /// and draw buffer bound at the call, over what they hold; every state the
    /// passes change is put back.
    void peel(float alpha);

    /// Draws a quad over the whole viewport with identity matrices (texture
    /// coordinates 0 to 1); the matrices are put back.
    static void draw_quad();

    // Read by tests; written only by the Peeler.
    bool _is_init;
    GLuint _depthTexId[2]; ///< depth of the two ping-pong peel targets
    GLuint _colorTexId[2]; ///< colour of the two ping-pong peel targets
    GLuint _fboId[2];      ///< the two ping-pong peel targets
    GLuint _colorBlenderTexId;
    GLuint _colorBlenderFboId; ///< the accumulation target (depth: _depthTexId[0])
    GLuint _backgroundColorTexId;
    GLuint _backgroundDepthTexId;
    Render* _render_func;

private:
    Depth_peeling::Programs_holder::User _programs;
};
