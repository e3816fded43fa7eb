#include "rendering/depth_peeling.hpp"

#include "global.hpp"
#include "rendering/viewport_quad.hpp"
#include "utils/gl_utils/glassert.hpp"
#include "utils/gl_utils/glbuffer_obj.hpp"
#include "utils/gl_utils/glsave.hpp"
#include "utils/gl_utils/shader.hpp"
#include "utils/gl_utils/shader_prog.hpp"

#include <algorithm>
#include <cstdio>
#include <string>

namespace Depth_peeling {

Shader_prog* g_shader_init = nullptr;
Shader_prog* g_shader_peel = nullptr;
Shader_prog* g_shader_blend = nullptr;
Shader_prog* g_shader_final = nullptr;
const int& count_peeler_inst = programs_holder().users();
bool is_shaders_init = false;
bool is_shaders_usable = false;

namespace {

/// Builds the program of one pass from its two files; false (with one line
/// naming the program) when a stage did not compile or the link failed.
bool build_pass(std::unique_ptr<Shader_prog>& prog, const char* pass)
{
    const std::string base = g_shaders_dir + "/peeling/front_peeling_" + pass;
    Shader vs(base + "_vertex.glsl", GL_VERTEX_SHADER);
    Shader fs(base + "_fragment.glsl", GL_FRAGMENT_SHADER);
    prog = std::make_unique<Shader_prog>(vs, fs);
    // A program missing a stage may still link, and would then draw the wrong thing.
    const bool ok = vs.get_status() == 1 && fs.get_status() == 1 && prog->link() == 1;
    if (!ok) {
        std::fprintf(stderr,
                     "[ERROR] depth peeling: the %s program (%s_vertex.glsl, %s_fragment.glsl) "
                     "can't be used; transparent objects are not drawn\n",
                     pass, base.c_str(), base.c_str());
        std::fflush(stderr);
    }
    return ok;
}

} // namespace

Programs::Programs()
{
    bool ok = build_pass(_init, "init");
    ok = build_pass(_blend, "blend") && ok;
    ok = build_pass(_peel, "peel") && ok;
    ok = build_pass(_final, "final") && ok;
    g_shader_init = _init.get();
    g_shader_blend = _blend.get();
    g_shader_peel = _peel.get();
    g_shader_final = _final.get();
    is_shaders_init = true;
    is_shaders_usable = ok;
}

Programs::~Programs()
{
    g_shader_init = nullptr;
    g_shader_peel = nullptr;
    g_shader_blend = nullptr;
    g_shader_final = nullptr;
    is_shaders_init = false;
    is_shaders_usable = false;
}

void init_shaders()
{
    programs_holder().rebuild();
}

void delete_shaders()
{
    programs_holder().discard();
}

} // namespace Depth_peeling

using namespace Depth_peeling;

namespace {

/// Every piece of state the peeler changes outside its own objects, recorded
/// when built and put back when it goes, so that no later pass depends on what
/// the peeler leaves: the active texture unit and the rectangle bindings of
/// units 0 and 1 (the only units and target it binds), the frame buffers.
class Peeler_state_save
{
public:
    Peeler_state_save()
    {
        glAssert(glGetIntegerv(GL_ACTIVE_TEXTURE, &_active));
        for (int u = 0; u < 2; ++u) {
            glAssert(glActiveTexture(GL_TEXTURE0 + u));
            glAssert(glGetIntegerv(GL_TEXTURE_BINDING_RECTANGLE, &_rect[u]));
        }
        glAssert(glActiveTexture(_active));
        glAssert(glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING_EXT, &_draw_fbo));
        glAssert(glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING_EXT, &_read_fbo));
    }

    ~Peeler_state_save()
    {
        glAssert(glBindFramebufferEXT(GL_DRAW_FRAMEBUFFER_EXT, GLuint(_draw_fbo)));
        glAssert(glBindFramebufferEXT(GL_READ_FRAMEBUFFER_EXT, GLuint(_read_fbo)));
        for (int u = 0; u < 2; ++u) {
            glAssert(glActiveTexture(GL_TEXTURE0 + u));
            glAssert(glBindTexture(GL_TEXTURE_RECTANGLE, GLuint(_rect[u])));
        }
        glAssert(glActiveTexture(_active));
    }

    Peeler_state_save(const Peeler_state_save&) = delete;
    Peeler_state_save& operator=(const Peeler_state_save&) = delete;

    /// The draw frame buffer bound when the saver was built.
    GLuint draw_fbo() const { return GLuint(_draw_fbo); }

private:
    GLint _active = GL_TEXTURE0;
    GLint _rect[2] = {0, 0};
    GLint _draw_fbo = 0;
    GLint _read_fbo = 0;
};

/// The clear colour, which no saver of the toolkit covers.
class Clear_color_save
{
public:
    Clear_color_save() { glAssert(glGetFloatv(GL_COLOR_CLEAR_VALUE, _c)); }
    ~Clear_color_save() { glAssert(glClearColor(_c[0], _c[1], _c[2], _c[3])); }
    Clear_color_save(const Clear_color_save&) = delete;
    Clear_color_save& operator=(const Clear_color_save&) = delete;

private:
    GLfloat _c[4] = {0.f, 0.f, 0.f, 0.f};
};

/// Binds `id` to the rectangle target of the active unit and gives it one
/// level of storage without contents.
void setup_rect_tex(GLuint id, int width, int height, GLint internal_format, GLenum format,
                    GLenum type)
{
    glAssert(glBindTexture(GL_TEXTURE_RECTANGLE, id));
    glAssert(glTexParameteri(GL_TEXTURE_RECTANGLE, GL_TEXTURE_WRAP_S, GL_CLAMP));
    glAssert(glTexParameteri(GL_TEXTURE_RECTANGLE, GL_TEXTURE_WRAP_T, GL_CLAMP));
    glAssert(glTexParameteri(GL_TEXTURE_RECTANGLE, GL_TEXTURE_MIN_FILTER, GL_NEAREST));
    glAssert(glTexParameteri(GL_TEXTURE_RECTANGLE, GL_TEXTURE_MAG_FILTER, GL_NEAREST));
    glAssert(glTexImage2D(GL_TEXTURE_RECTANGLE, 0, internal_format, width, height, 0, format, type,
                          nullptr));
}

void bind_rect_on(int unit, GLuint tex)
{
    glAssert(glActiveTexture(GL_TEXTURE0 + unit));
    glAssert(glBindTexture(GL_TEXTURE_RECTANGLE, tex));
}

/// Binds `fbo` as the target of a pass and clears it to `a` (colour (0, 0, 0, a)) and depth 1.
void begin_target(GLuint fbo, float a)
{
    glAssert(glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, fbo));
    glAssert(glDrawBuffer(GL_COLOR_ATTACHMENT0_EXT));
    glAssert(glClearColor(0, 0, 0, a));
    glAssert(glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT));
}

} // namespace

// -----------------------------------------------------------------------------

Peeler::Peeler()
    : _is_init(false), _depthTexId{0, 0}, _colorTexId{0, 0}, _fboId{0, 0}, _colorBlenderTexId(0),
      _colorBlenderFboId(0), _backgroundColorTexId(0), _backgroundDepthTexId(0),
      _render_func(nullptr), _programs(programs_holder())
{
}

Peeler::~Peeler()
{
    _programs = Programs_holder::User();
    erase_gl_mem();
}

void Peeler::init_depth_peeling(int width, int height)
{
    assert(!_is_init);
    // A frame buffer of no pixels is incomplete, and every pass would fail on it.
    width = std::max(width, 1);
    height = std::max(height, 1);
    Peeler_state_save saved;

    glAssert(glGenTextures(1, &_backgroundColorTexId));
    glAssert(glGenTextures(1, &_backgroundDepthTexId));
    glAssert(glActiveTexture(GL_TEXTURE1));
    setup_rect_tex(_backgroundDepthTexId, width, height, GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT,
                   GL_FLOAT);
    setup_rect_tex(_backgroundColorTexId, width, height, GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE);

    glAssert(glActiveTexture(GL_TEXTURE0));
    glAssert(glGenTextures(2, _depthTexId));
    glAssert(glGenTextures(2, _colorTexId));
    glAssert(glGenFramebuffersEXT(2, _fboId));

    // The guarded calls keep their text on one line: it is what an error report shows.
    // clang-format off
    for (int i = 0; i < 2; ++i) {
        setup_rect_tex(_depthTexId[i], width, height, GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT, GL_FLOAT);
        setup_rect_tex(_colorTexId[i], width, height, GL_RGBA, GL_RGBA, GL_FLOAT);
        glAssert(glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, _fboId[i]));
        glAssert(glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_TEXTURE_RECTANGLE, _depthTexId[i], 0));
        glAssert(glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_RECTANGLE, _colorTexId[i], 0));
    }

    glAssert(glGenTextures(1, &_colorBlenderTexId));
    setup_rect_tex(_colorBlenderTexId, width, height, GL_RGBA, GL_RGBA, GL_FLOAT);
    glAssert(glGenFramebuffersEXT(1, &_colorBlenderFboId));
    glAssert(glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, _colorBlenderFboId));
    glAssert(glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_TEXTURE_RECTANGLE, _depthTexId[0], 0));
    glAssert(glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_RECTANGLE, _colorBlenderTexId, 0));
    // clang-format on

    _is_init = true;
}

void Peeler::erase_gl_mem()
{
    assert(_is_init);
    glAssert(glDeleteFramebuffersEXT(2, _fboId));
    glAssert(glDeleteFramebuffersEXT(1, &_colorBlenderFboId));
    glAssert(glDeleteTextures(2, _depthTexId));
    glAssert(glDeleteTextures(2, _colorTexId));
    glAssert(glDeleteTextures(1, &_colorBlenderTexId));
    glAssert(glDeleteTextures(1, &_backgroundColorTexId));
    glAssert(glDeleteTextures(1, &_backgroundDepthTexId));
    _is_init = false;
}

void Peeler::reinit_depth_peeling(int width, int height)
{
    if (_is_init) erase_gl_mem();
    init_depth_peeling(width, height);
}

void Peeler::set_background(int width, int height, const GlBuffer_obj* color,
                            const GlBuffer_obj* depth)
{
    assert(_is_init);
    Peeler_state_save saved;
    glAssert(glActiveTexture(GL_TEXTURE1));

    // clang-format off
    depth->bind();
    glAssert(glBindTexture(GL_TEXTURE_RECTANGLE, _backgroundDepthTexId));
    glAssert(glTexSubImage2D(GL_TEXTURE_RECTANGLE, 0, 0, 0, width, height, GL_DEPTH_COMPONENT, GL_FLOAT, 0));
    depth->unbind();

    color->bind();
    glAssert(glBindTexture(GL_TEXTURE_RECTANGLE, _backgroundColorTexId));
    glAssert(glTexSubImage2D(GL_TEXTURE_RECTANGLE, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, 0));
    color->unbind();
    // clang-format on
}

void Peeler::peel(float alpha)
{
    assert(_is_init);
    assert(_render_func != nullptr);
    // Reported once when the programs were built; the frame then shows no transparent objects.
    if (!is_shaders_usable) return;

    Peeler_state_save saved_units;
    const GLuint target = saved_units.draw_fbo();
    Clear_color_save saved_clear;
    GLCurrentProgrammSave saved_prog;
    GLBlendSave saved_blend_func;
    GLEnabledSave saved_blend(GL_BLEND, true, GL_FALSE);
    GLEnabledSave saved_depth_test(GL_DEPTH_TEST);
    GLColorMaskSave saved_color_mask;
    GLDepthMaskSave saved_depth_mask;
    glAssert(glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE));
    glAssert(glDepthMask(GL_TRUE));
    glAssert(glActiveTexture(GL_TEXTURE0));
    GLEnabledSave saved_tex2d(GL_TEXTURE_2D, true, GL_TRUE);

    // Init: the nearest layer, premultiplied, straight into the accumulation,
    // whose alpha keeps the light that still passes (1 where nothing was drawn).
    // clang-format off
    glAssert(glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, _colorBlenderFboId));
    glAssert(glDrawBuffer(GL_COLOR_ATTACHMENT0_EXT));
    glAssert(glClearColor(0, 0, 0, 1));
    glAssert(glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT));
    glAssert(glEnable(GL_DEPTH_TEST));
    glAssert(g_shader_init->use());
    // clang-format on
    bind_rect_on(1, _backgroundDepthTexId);
    g_shader_init->set_uniform("BaseDepthTex", 1);
    glAssert(glActiveTexture(GL_TEXTURE0));
    g_shader_init->set_uniform("Alpha", 0.3f);
    g_shader_init->set_uniform("base_alpha", alpha);
    _render_func->draw_transc_objs();
    Shader_prog::unuse();

    for (int layer = 1; layer < 6; ++layer) {
        const int cur = layer % 2;
        const int prev = 1 - cur;

        // Peel: the nearest fragments behind the previous layer's depth.
        begin_target(_fboId[cur], 0.f);
        glAssert(glDisable(GL_BLEND));
        glAssert(glEnable(GL_DEPTH_TEST));
        g_shader_peel->use();
        bind_rect_on(0, _depthTexId[prev]);
        g_shader_peel->set_uniform("DepthTex", 0);
        bind_rect_on(1, _backgroundDepthTexId);
        g_shader_peel->set_uniform("BaseDepthTex", 1);
        glAssert(glActiveTexture(GL_TEXTURE0));
        g_shader_peel->set_uniform("base_alpha", alpha);
        _render_func->draw_transc_objs();
        Shader_prog::unuse();

        // Blend: colour += transmittance × layer, transmittance ×= 1 − layer alpha.
        glAssert(glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, _colorBlenderFboId));
        glAssert(glDrawBuffer(GL_COLOR_ATTACHMENT0_EXT));
        glAssert(glDisable(GL_DEPTH_TEST));
        glAssert(glEnable(GL_BLEND));
        glAssert(glBlendEquation(GL_FUNC_ADD));
        glAssert(glBlendFuncSeparate(GL_DST_ALPHA, GL_ONE, GL_ZERO, GL_ONE_MINUS_SRC_ALPHA));
        g_shader_blend->use();
        bind_rect_on(0, _colorTexId[cur]);
        g_shader_blend->set_uniform("TempTex", 0);
        draw_viewport_quad();
        Shader_prog::unuse();
        glAssert(glDisable(GL_BLEND));
    }

    // Final: accumulation over the background over what the caller's frame
    // buffer holds (its clear colour at least): colour + transmittance × below.
    glAssert(glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, target));
    glAssert(glDisable(GL_DEPTH_TEST));
    g_shader_final->use();
    bind_rect_on(0, _colorBlenderTexId);
    g_shader_final->set_uniform("ColorTex", 0);
    bind_rect_on(1, _backgroundColorTexId);
    g_shader_final->set_uniform("BackgroundTex", 1);
    glAssert(glActiveTexture(GL_TEXTURE0));
    glAssert(glEnable(GL_BLEND));
    glAssert(glBlendEquation(GL_FUNC_ADD));
    glAssert(glBlendFuncSeparate(GL_ONE, GL_SRC_ALPHA, GL_ZERO, GL_ONE));
    draw_viewport_quad();
    Shader_prog::unuse();
}

void Peeler::draw_quad()
{
    draw_viewport_quad();
}
