#include "rendering/render_context.hpp"

#include "rendering/depth_peeling.hpp"
#include "utils/gl_utils/glbuffer_obj.hpp"
#include "utils/gl_utils/glpick_fbo.hpp"
#include "utils/gl_utils/glsave.hpp"
#include "utils/gl_utils/gltex2d.hpp"

#include <vector>

namespace {

/// Replaces the buffer's contents by `nb_elt` elements of `data`, creating it first if needed.
void upload(std::unique_ptr<GlBuffer_obj>& pbo, int nb_elt, const void* data)
{
    if (!pbo) pbo = std::make_unique<GlBuffer_obj>(nb_elt, GL_PIXEL_UNPACK_BUFFER, GL_STREAM_DRAW);
    pbo->set_data(nb_elt, data, GL_STREAM_DRAW);
}

} // namespace

Render_context::Render_context(int width, int height) : _width(0), _height(0)
{
    // The 2D binding of the active unit stays (the polygoniser keeps tables on 2D targets).
    GLTextureBinding2DSave save_binding;
    _peeler = std::make_unique<Peeler>();
    _frame_tex = std::make_unique<GlTex2D>(width, height, 0, GL_LINEAR, GL_CLAMP, GL_RGBA);
    _pick_fbo = std::make_unique<GlPick_FBO>(width, height);
    allocate(width, height);
}

Render_context::~Render_context()
{
    _pbo_color.reset();
    _pbo_depth.reset();
    _frame_tex.reset();
    _peeler.reset();
    _pick_fbo.reset();
}

void Render_context::allocate(int width, int height)
{
    // The 2D binding of the active unit stays (the polygoniser keeps tables on 2D targets).
    GLTextureBinding2DSave save_binding;
    _width = width;
    _height = height;
    _frame_tex->bind();
    _frame_tex->set_size(width, height);
    _frame_tex->allocate(GL_UNSIGNED_BYTE, GL_RGBA, nullptr);

    const int nb_pixels = width * height;
    upload(_pbo_color, nb_pixels, std::vector<unsigned char>(size_t(nb_pixels) * 4, 0).data());
    upload(_pbo_depth, nb_pixels, std::vector<float>(size_t(nb_pixels), 1.f).data());

    _peeler->reinit_depth_peeling(width, height);
    _pick_fbo->resize(width, height);
}
