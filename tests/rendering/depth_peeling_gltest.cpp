/*
 * Draws a few flat quads through the depth peeler into a small offscreen target and compares the
 * pixels with blending worked out on the CPU. A peeler is first given its size, then a draw
 * callback and the background buffers, and only then peels; the callback runs once for each pass.
 * The shader programs are static and shared: the first live peeler builds them and the last one
 * destroyed frees them. The remaining tests check that sharing, the replacement of render targets,
 * the OpenGL state left behind and the behaviour when programs fail to build.
 */
#include "rendering/depth_peeling.hpp"

#include "global.hpp"
#include "meshes/mesh_gl_fixture.hpp"
#include "support/gl_offscreen.hpp"
#include "support/gl_test_env.hpp"
#include "support/scratch_dir.hpp"
#include "utils/gl_utils/glbuffer_obj.hpp"
#include "utils/gl_utils/shader_prog.hpp"

#include <array>
#include <filesystem>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

using Mesh_gl_fixture::get_int;

namespace {

// Side in pixels of the offscreen target, the peeler's targets and the background buffers, which
// have to agree.
const int k_size = 16;

struct Quad
{
    float x0, x1, y0, y1, z; ///< in normalised device coordinates
    float r, g, b, a;
};

/// Draws its quads in list order and notes, for every call, the program current.
class Quads : public Peeler::Render
{
public:
    explicit Quads(std::vector<Quad> quads) : _quads(std::move(quads)) {}

    void draw_transc_objs() override
    {
        // Recorded before glBegin, since OpenGL queries are an error between glBegin and glEnd.
        _programs.push_back(Shader_prog::currently_used());
        glBegin(GL_QUADS);
        for (const Quad& q : _quads) {
            glColor4f(q.r, q.g, q.b, q.a);
            glNormal3f(0.f, 0.f, 1.f);
            glVertex3f(q.x0, q.y0, q.z);
            glVertex3f(q.x1, q.y0, q.z);
            glVertex3f(q.x1, q.y1, q.z);
            glVertex3f(q.x0, q.y1, q.z);
        }
        glEnd();
    }

    std::vector<Quad> _quads;
    // One entry per callback, so its size is also the number of passes that drew the objects.
    std::vector<int> _programs;
};

// Rounds channels in the range 0 to 1 to the nearest byte value: 0.5 gives 127.5 + 0.5 = 128.
std::array<int, 4> rgba(float r, float g, float b, float a)
{
    return {int(r * 255.f + 0.5f), int(g * 255.f + 0.5f), int(b * 255.f + 0.5f),
            int(a * 255.f + 0.5f)};
}

/// Pixel-unpack buffers of one background: every pixel the same premultiplied
/// colour and depth.
struct Background
{
    // The tests pass the addresses of both buffers to set_background, so the object has to stay
    // alive through peel().
    Background(std::array<unsigned char, 4> colour, float depth)
        : _color(k_size * k_size, GL_PIXEL_UNPACK_BUFFER, GL_STREAM_DRAW),
          _depth(k_size * k_size, GL_PIXEL_UNPACK_BUFFER, GL_STREAM_DRAW)
    {
        std::vector<unsigned char> c;
        for (int i = 0; i < k_size * k_size; ++i)
            c.insert(c.end(), colour.begin(), colour.end());
        _color.set_data(k_size * k_size, c.data(), GL_STREAM_DRAW);
        const std::vector<float> d(k_size * k_size, depth);
        _depth.set_data(k_size * k_size, d.data(), GL_STREAM_DRAW);
    }
    GlBuffer_obj _color;
    GlBuffer_obj _depth;
};

/// Light 0 straight onto the quads, diffuse only: a quad shows its own colour.
void set_plain_light()
{
    // A w of 0 makes the light directional. It shines along the quads' normal (0, 0, 1), so the
    // diffuse factor is 1, and with black ambient terms nothing is added to the quad's own colour.
    const float pos[4] = {0, 0, 1, 0}, white[4] = {1, 1, 1, 1}, black[4] = {0, 0, 0, 1};
    glLightfv(GL_LIGHT0, GL_POSITION, pos);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
    glLightfv(GL_LIGHT0, GL_AMBIENT, black);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, black);
}

class Depth_peeling_test : public testing::Test
{
protected:
    void SetUp() override
    {
        // Set before a test creates its first peeler, because that is when the programs are built
        // from this folder.
        g_shaders_dir = QV_SHADERS_DIR;
        set_plain_light();
    }
    void TearDown() override
    {
        g_shaders_dir = "./shaders";
        // A test's own peelers are destroyed before this runs, so a count other than 0 means that
        // one leaked or the counting went wrong.
        EXPECT_EQ(Depth_peeling::count_peeler_inst, 0);
        EXPECT_FALSE(Depth_peeling::is_shaders_init);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
};

std::unique_ptr<Peeler> make_peeler(int w = k_size, int h = k_size)
{
    // Returned by pointer so that a test can choose when the peeler dies, and with it perhaps the
    // shared programs.
    auto p = std::make_unique<Peeler>();
    p->reinit_depth_peeling(w, h);
    return p;
}

TEST_F(Depth_peeling_test, programs_are_shared_by_the_live_peelers)
{
    auto first = make_peeler();
    ASSERT_TRUE(Depth_peeling::is_shaders_usable);
    // Kept to show that the second peeler reuses the same object and that destroying the first
    // doesn't free it.
    Shader_prog* init = Depth_peeling::g_shader_init;
    ASSERT_NE(init, nullptr);
    for (Shader_prog* p : {Depth_peeling::g_shader_peel, Depth_peeling::g_shader_blend,
                           Depth_peeling::g_shader_final})
        EXPECT_EQ(p->get_status(), 1);

    auto second = make_peeler();
    EXPECT_EQ(Depth_peeling::count_peeler_inst, 2);
    EXPECT_EQ(Depth_peeling::g_shader_init, init);
    first.reset();
    EXPECT_EQ(Depth_peeling::g_shader_init, init);
    EXPECT_TRUE(glIsProgram(init->_id));
    // The name is copied now because the last peeler takes the program object with it, after which
    // init must not be dereferenced.
    const GLuint init_id = init->_id;
    second.reset();
    EXPECT_FALSE(glIsProgram(init_id));
    for (Shader_prog* p : {Depth_peeling::g_shader_init, Depth_peeling::g_shader_peel,
                           Depth_peeling::g_shader_blend, Depth_peeling::g_shader_final})
        EXPECT_EQ(p, nullptr);
    EXPECT_FALSE(Depth_peeling::is_shaders_init);

    // After a full release, a new peeler has to build the programs again instead of relying on the
    // cleared pointers.
    auto third = make_peeler();
    EXPECT_TRUE(Depth_peeling::is_shaders_usable);
    ASSERT_NE(Depth_peeling::g_shader_final, nullptr);
    EXPECT_EQ(Depth_peeling::g_shader_final->get_status(), 1);
}

std::vector<GLuint> textures(const Peeler& p)
{
    return {p._depthTexId[0],     p._depthTexId[1],        p._colorTexId[0],       p._colorTexId[1],
            p._colorBlenderTexId, p._backgroundColorTexId, p._backgroundDepthTexId};
}

std::vector<GLuint> frame_buffers(const Peeler& p)
{
    return {p._fboId[0], p._fboId[1], p._colorBlenderFboId};
}

TEST_F(Depth_peeling_test, reinit_replaces_the_targets_at_the_new_size)
{
    // Constructed directly, since make_peeler would already have created the targets and the state
    // before that is checked too.
    Peeler peeler;
    EXPECT_FALSE(peeler._is_init);
    peeler.reinit_depth_peeling(8, 4);
    ASSERT_TRUE(peeler._is_init);
    const std::vector<GLuint> old_tex = textures(peeler), old_fbo = frame_buffers(peeler);

    peeler.reinit_depth_peeling(12, 6);
    const std::vector<GLuint> new_tex = textures(peeler), new_fbo = frame_buffers(peeler);
    // Old names are gone unless the driver handed them out again.
    auto reused = [](const std::vector<GLuint>& v, GLuint id) {
        return std::find(v.begin(), v.end(), id) != v.end();
    };
    // Names still in the new set are skipped: OpenGL may hand out a freed name again, and it would
    // then rightly count as live.
    for (GLuint id : old_tex)
        if (!reused(new_tex, id)) EXPECT_FALSE(glIsTexture(id)) << id;
    for (GLuint id : old_fbo)
        if (!reused(new_fbo, id)) EXPECT_FALSE(glIsFramebufferEXT(id)) << id;

    for (GLuint id : new_tex) {
        glBindTexture(GL_TEXTURE_RECTANGLE, id);
        // Zeros make a failed query show up as a wrong size instead of a garbage value.
        GLint w = 0, h = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_RECTANGLE, 0, GL_TEXTURE_WIDTH, &w);
        glGetTexLevelParameteriv(GL_TEXTURE_RECTANGLE, 0, GL_TEXTURE_HEIGHT, &h);
        EXPECT_EQ(w, 12);
        EXPECT_EQ(h, 6);
    }
    glBindTexture(GL_TEXTURE_RECTANGLE, 0);
    for (GLuint id : new_fbo) {
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, id);
        EXPECT_EQ(glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT),
                  GLenum(GL_FRAMEBUFFER_COMPLETE_EXT));
    }
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);

    // The accumulation target writes its depth into the first peel target's texture.
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, peeler._colorBlenderFboId);
    GLint depth = 0;
    // Sharing one depth texture ties the two framebuffers together, so a reinit that replaced only
    // one side would break this.
    glGetFramebufferAttachmentParameterivEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT,
                                             GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME_EXT, &depth);
    EXPECT_EQ(GLuint(depth), peeler._depthTexId[0]);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);

    // An empty viewport still gets complete targets.
    peeler.reinit_depth_peeling(0, 0);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, peeler._colorBlenderFboId);
    EXPECT_EQ(glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT), GLenum(GL_FRAMEBUFFER_COMPLETE_EXT));
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
}

// Front quad (red, left three quarters) at depth 0.25, back quad (green, right
// three quarters) at 0.75, both over the lower part of the target.
struct Composite_case
{
    const char* name;
    bool back_first;                         ///< draw order in the callback
    std::array<unsigned char, 4> background; ///< premultiplied
    float background_depth;
};

// GoogleTest finds this overload through the argument's namespace and prints the case's name
// instead of its raw bytes.
void PrintTo(const Composite_case& c, std::ostream* os)
{
    *os << c.name;
}

class Depth_peeling_composite : public Depth_peeling_test,
                                public testing::WithParamInterface<Composite_case>
{
};

TEST_P(Depth_peeling_composite, layers_composite_front_to_back_over_the_frame)
{
    const Composite_case& c = GetParam();
    const float base_alpha = 0.5f;
    // A z of -0.5 maps to depth (-0.5 + 1) / 2 = 0.25, and 0.5 to 0.75. Across the 16 pixels the
    // front quad covers columns 0 to 11 and the back quad 4 to 15, both in rows 0 to 11.
    const Quad front = {-1.f, 0.5f, -1.f, 0.5f, -0.5f, 1.f, 0.f, 0.f, 1.f};
    const Quad back = {-0.5f, 1.f, -1.f, 0.5f, 0.5f, 0.f, 1.f, 0.f, 0.8f};
    Quads quads(c.back_first ? std::vector<Quad>{back, front} : std::vector<Quad>{front, back});

    Gl_offscreen target(k_size);
    const float k = 0.1f; // the viewport's clear colour
    target.clear(k, k, k, 1.f);
    auto peeler = make_peeler();
    Background bg(c.background, c.background_depth);
    peeler->set_render_func(&quads);
    peeler->set_background(k_size, k_size, &bg._color, &bg._depth);
    peeler->peel(base_alpha);
    // One init pass and five peel passes, though there are just two layers to find.
    EXPECT_EQ(quads._programs.size(), 6u);
    target.shoot(std::string("depth_peeling_") + c.name);

    // What lies under the layers: the background over the frame.
    float under[3];
    // The background colour is premultiplied, so it is added unscaled and only the frame behind it
    // is weakened. For the blue case, blue is 0.502 + 0.498 * 0.1 = 0.552 and red is 0.05.
    for (int i = 0; i < 3; ++i)
        under[i] = c.background[i] / 255.f + (1.f - c.background[3] / 255.f) * k;
    // A background at depth 0.2 lies before both quads, so neither contributes. At depth 1 both
    // count, with opacities 0.5 * 1 = 0.5 and 0.5 * 0.8 = 0.4.
    const bool hidden = c.background_depth < 0.25f;
    const float a1 = hidden ? 0.f : base_alpha * front.a, a2 = hidden ? 0.f : base_alpha * back.a;
    auto over = [](const float* c, float a, const float* below, float* out) {
        for (int i = 0; i < 3; ++i)
            out[i] = c[i] * a + (1.f - a) * below[i];
    };
    const float red[3] = {1.f, 0.f, 0.f}, green[3] = {0.f, 1.f, 0.f};
    float front_only[3], back_only[3], both[3];
    // The back layer goes on first and the front one over it, whatever the draw order. Over the
    // plain frame, back_only has red 0.06 and green 0.46, so both has red 0.5 + 0.5 * 0.06 = 0.53
    // and green 0.23.
    over(red, a1, under, front_only);
    over(green, a2, under, back_only);
    over(red, a1, back_only, both);

    // Channels carry 8 bits through the passes.
    const int tol = 3;
    // Column 2 sees the front quad alone, column 8 both and column 14 the back one alone; row 14
    // is above both quads.
    expect_pixel(target.pixel(2, 4), rgba(front_only[0], front_only[1], front_only[2], 1.f), tol);
    expect_pixel(target.pixel(8, 4), rgba(both[0], both[1], both[2], 1.f), tol);
    expect_pixel(target.pixel(14, 4), rgba(back_only[0], back_only[1], back_only[2], 1.f), tol);
    expect_pixel(target.pixel(8, 14), rgba(under[0], under[1], under[2], 1.f), tol);
}

// The same scene runs in both draw orders to show that depth decides the result. The names become
// test names, so they must be unique and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, Depth_peeling_composite,
    testing::Values(Composite_case{"front_drawn_first", false, {0, 0, 0, 0}, 1.f},
                    Composite_case{"back_drawn_first", true, {0, 0, 0, 0}, 1.f},
                    Composite_case{"over_a_blue_background", false, {0, 0, 128, 128}, 1.f},
                    Composite_case{"behind_the_background_depth", true, {0, 0, 0, 0}, 0.2f}),
    [](const testing::TestParamInfo<Composite_case>& info) {
        return std::string(info.param.name);
    });

TEST_F(Depth_peeling_test, nothing_drawn_leaves_the_frame_and_an_empty_accumulation)
{
    Quads nothing({});
    Gl_offscreen target(k_size);
    target.clear(0.1f, 0.2f, 0.3f, 1.f);
    const std::array<int, 4> before = target.pixel(5, 5);
    auto peeler = make_peeler();
    Background bg({0, 0, 0, 0}, 1.f);
    peeler->set_render_func(&nothing);
    peeler->set_background(k_size, k_size, &bg._color, &bg._depth);
    peeler->peel(0.5f);

    expect_pixel(target.pixel(5, 5), before, 0);
    // The init pass's clear: no colour, all the light passing.
    std::vector<unsigned char> acc(k_size * k_size * 4);
    glBindTexture(GL_TEXTURE_RECTANGLE, peeler->_colorBlenderTexId);
    glGetTexImage(GL_TEXTURE_RECTANGLE, 0, GL_RGBA, GL_UNSIGNED_BYTE, acc.data());
    glBindTexture(GL_TEXTURE_RECTANGLE, 0);
    expect_pixel({acc[0], acc[1], acc[2], acc[3]}, {0, 0, 0, 255}, 0);
    // The init pass's program first, then the peel program for each layer.
    ASSERT_EQ(nothing._programs.size(), 6u);
    EXPECT_EQ(nothing._programs[0], int(Depth_peeling::g_shader_init->_id));
    for (int i = 1; i < 6; ++i)
        EXPECT_EQ(nothing._programs[i], int(Depth_peeling::g_shader_peel->_id));
}

// The polygoniser keeps its tables on the 2D targets of units 1 and 2, and other
// passes have their own bindings: a frame with transparent objects must leave
// every unit as it found it.
TEST_F(Depth_peeling_test, leaves_texture_units_and_other_state_as_it_found_them)
{
    Gl_offscreen target(k_size);
    // The first three names go to the 2D targets of units 0 to 2 and the last three to their
    // rectangle targets. They can't be shared, as a texture keeps the target it is first bound to.
    GLuint tex[6];
    glGenTextures(6, tex);
    for (int u = 0; u < 3; ++u) {
        glActiveTexture(GL_TEXTURE0 + u);
        glBindTexture(GL_TEXTURE_2D, tex[u]);
        glBindTexture(GL_TEXTURE_RECTANGLE, tex[3 + u]);
    }
    // Unit 2 stays active and the states below differ from OpenGL's defaults, so code that resets
    // to defaults instead of restoring would be caught.
    glActiveTexture(GL_TEXTURE2);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glEnable(GL_DEPTH_TEST);
    glClearColor(0.25f, 0.5f, 0.75f, 1.f);
    const GLint fbo = get_int(GL_DRAW_FRAMEBUFFER_BINDING_EXT);

    // Created after the state is set up and destroyed before it is checked, so building, peeling
    // and clean-up are all covered.
    auto peeler = make_peeler();
    Quads quads({{-1.f, 1.f, -1.f, 1.f, 0.f, 1.f, 1.f, 1.f, 1.f}});
    Background bg({0, 0, 0, 0}, 1.f);
    peeler->set_render_func(&quads);
    peeler->set_background(k_size, k_size, &bg._color, &bg._depth);
    peeler->peel(0.5f);
    peeler.reset();

    EXPECT_EQ(get_int(GL_ACTIVE_TEXTURE), GL_TEXTURE2);
    for (int u = 0; u < 3; ++u) {
        SCOPED_TRACE(u);
        // The binding queries report on the active unit, so each unit is selected in turn, after
        // the active unit itself was checked.
        glActiveTexture(GL_TEXTURE0 + u);
        EXPECT_EQ(get_int(GL_TEXTURE_BINDING_2D), GLint(tex[u]));
        EXPECT_EQ(get_int(GL_TEXTURE_BINDING_RECTANGLE), GLint(tex[3 + u]));
    }
    glActiveTexture(GL_TEXTURE0);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_EQ(get_int(GL_BLEND_SRC), GL_SRC_ALPHA);
    EXPECT_EQ(get_int(GL_BLEND_DST), GL_ONE);
    EXPECT_EQ(get_int(GL_CURRENT_PROGRAM), 0);
    EXPECT_EQ(get_int(GL_DRAW_FRAMEBUFFER_BINDING_EXT), fbo);
    float clear[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_FLOAT_EQ(clear[2], 0.75f);

    // The OpenGL state outlives the test, so bindings, blending, depth test and clear colour go
    // back to their defaults.
    for (int u = 0; u < 3; ++u) {
        glActiveTexture(GL_TEXTURE0 + u);
        glBindTexture(GL_TEXTURE_2D, 0);
        glBindTexture(GL_TEXTURE_RECTANGLE, 0);
    }
    glActiveTexture(GL_TEXTURE0);
    glDeleteTextures(6, tex);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glBlendFunc(GL_ONE, GL_ZERO);
    glClearColor(0.f, 0.f, 0.f, 0.f);
}

TEST_F(Depth_peeling_test, unusable_programs_are_named_and_peeling_draws_nothing)
{
    Scratch_dir shaders;
    // Works on a copy, leaving the real shaders alone. One program loses its vertex source and
    // another gets a fragment source that can't compile, while the peel and final programs stay
    // intact.
    std::filesystem::copy(std::string(QV_SHADERS_DIR) + "/peeling", shaders.dir() + "peeling");
    std::filesystem::remove(shaders.dir() + "peeling/front_peeling_init_vertex.glsl");
    shaders.write("peeling/front_peeling_blend_fragment.glsl", "void main() { oops }\n");
    g_shaders_dir = shaders.folder();

    // The capture surrounds the peeler's creation, because the programs are built and their
    // failures reported there. No other peeler is alive, so they come from the altered folder.
    testing::internal::CaptureStderr();
    auto peeler = make_peeler();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(Depth_peeling::is_shaders_usable);
    const std::string base = shaders.dir() + "peeling/front_peeling_";
    for (const char* pass : {"init", "blend"}) {
        const std::string line = std::string("[ERROR] depth peeling: the ") + pass + " program (" +
                                 base + pass + "_vertex.glsl, " + base + pass +
                                 "_fragment.glsl) can't be used; transparent objects are not "
                                 "drawn\n";
        EXPECT_NE(err.find(line), std::string::npos) << err;
    }
    // Counts all the error lines, so a repeated message or one about an intact program fails the
    // test.
    size_t count = 0;
    for (size_t at = err.find("[ERROR]"); at != std::string::npos; at = err.find("[ERROR]", at + 1))
        ++count;
    EXPECT_EQ(count, 2u) << err;

    Quads quads({{-1.f, 1.f, -1.f, 1.f, 0.f, 1.f, 1.f, 1.f, 1.f}});
    Gl_offscreen target(k_size);
    target.clear(0.1f, 0.1f, 0.1f, 1.f);
    Background bg({0, 0, 0, 0}, 1.f);
    peeler->set_render_func(&quads);
    peeler->set_background(k_size, k_size, &bg._color, &bg._depth);
    peeler->peel(0.5f);
    // Peeling stops before the callback, so the objects are not drawn even once and the frame
    // keeps its clear colour exactly.
    EXPECT_TRUE(quads._programs.empty());
    expect_pixel(target.pixel(8, 8), rgba(0.1f, 0.1f, 0.1f, 1.f), 0);
}

} // namespace
