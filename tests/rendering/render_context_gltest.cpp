/*
 * Checks that a Render_context keeps its pixel buffers, frame texture, depth peeler and picking
 * buffer in step with the window size, both on construction and after reshape. Sizes are read back
 * from GL, and picking is tried by drawing one quad over the whole buffer and reading single
 * pixels at and beyond the corners. The last test follows the static peeling and picking programs,
 * which contexts share and which disappear with the last of them.
 */
#include "rendering/render_context.hpp"

#include "global.hpp"
#include "meshes/mesh_gl_fixture.hpp"
#include "rendering/depth_peeling.hpp"
#include "support/gl_test_env.hpp"
#include "utils/gl_utils/glbuffer_obj.hpp"
#include "utils/gl_utils/glpick_fbo.hpp"
#include "utils/gl_utils/gltex2d.hpp"
#include "utils/gl_utils/shader_picking.hpp"
#include "utils/gl_utils/shader_prog.hpp"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

using Mesh_gl_fixture::buffer_bytes;
using Mesh_gl_fixture::get_int;
using Mesh_gl_fixture::read_back;

namespace {

/// A parameter of level 0 of `tex`; the target's binding is put back.
GLint level_size(GLenum target, GLuint tex, GLenum what)
{
    // Binding acts on the active unit, so the caller's texture is remembered to keep this query
    // from disturbing the binding that the tests check.
    const GLint bound =
        get_int(target == GL_TEXTURE_2D ? GL_TEXTURE_BINDING_2D : GL_TEXTURE_BINDING_RECTANGLE);
    glBindTexture(target, tex);
    GLint v = -1;
    glGetTexLevelParameteriv(target, 0, what, &v);
    glBindTexture(target, GLuint(bound));
    return v;
}

/// Everything sized for w × h, the pixel buffers holding transparent black and the far depth.
void expect_sized(const Render_context& ctx, int w, int h)
{
    SCOPED_TRACE(testing::Message() << w << " x " << h);
    EXPECT_EQ(ctx._width, w);
    EXPECT_EQ(ctx._height, h);
    const int n = w * h;
    for (const GlBuffer_obj* bo : {ctx._pbo_color.get(), ctx._pbo_depth.get()}) {
        ASSERT_NE(bo, nullptr);
        EXPECT_EQ(bo->get_type(), GLenum(GL_PIXEL_UNPACK_BUFFER));
        EXPECT_EQ(bo->size(), n);
        // Either buffer takes 4 bytes per pixel, as four colour bytes or one depth float: 20 × 10
        // pixels need 800 bytes.
        EXPECT_EQ(buffer_bytes(*bo), 4 * n);
    }
    // A 0 × 0 context has nothing to read back.
    if (n > 0) {
        const std::vector<unsigned char> colour = read_back<unsigned char>(*ctx._pbo_color, n);
        EXPECT_TRUE(
            std::all_of(colour.begin(), colour.end(), [](unsigned char c) { return c == 0; }));
        const std::vector<float> depth = read_back<float>(*ctx._pbo_depth, n);
        EXPECT_TRUE(std::all_of(depth.begin(), depth.end(), [](float d) { return d == 1.f; }));
    }
    EXPECT_EQ(level_size(GL_TEXTURE_2D, ctx._frame_tex->id(), GL_TEXTURE_WIDTH), w);
    EXPECT_EQ(level_size(GL_TEXTURE_2D, ctx._frame_tex->id(), GL_TEXTURE_HEIGHT), h);
    EXPECT_EQ(level_size(GL_TEXTURE_2D, ctx._frame_tex->id(), GL_TEXTURE_INTERNAL_FORMAT), GL_RGBA);
    const GLuint peel_tex = ctx._peeler->_colorBlenderTexId;
    // The peeling texture never goes below 1 × 1, whereas the frame texture follows the size down
    // to 0.
    EXPECT_EQ(level_size(GL_TEXTURE_RECTANGLE, peel_tex, GL_TEXTURE_WIDTH), std::max(w, 1));
    EXPECT_EQ(level_size(GL_TEXTURE_RECTANGLE, peel_tex, GL_TEXTURE_HEIGHT), std::max(h, 1));
}

/// The name drawn by a quad over the whole picking buffer, read at (x, y), y from the top.
int pick_everything_at(Render_context& ctx, int x, int y)
{
    // With identity matrices the quad from -1 to 1 fills clip space, so every pixel inside the
    // buffer carries the name 7.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    GLfloat mvp[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    ctx._pick_fbo->begin(x, y, mvp);
    ctx._pick_fbo->set_name(7);
    glBegin(GL_QUADS);
    glVertex2f(-1.f, -1.f);
    glVertex2f(1.f, -1.f);
    glVertex2f(1.f, 1.f);
    glVertex2f(-1.f, 1.f);
    glEnd();
    // The tests expect -1 for a position outside the buffer.
    return ctx._pick_fbo->end()._name_id;
}

class Render_context_test : public testing::Test
{
protected:
    void SetUp() override
    {
        g_shaders_dir = QV_SHADERS_DIR;
        // Saved so that TearDown can undo any viewport change made by a test.
        glGetIntegerv(GL_VIEWPORT, _viewport);
    }
    void TearDown() override
    {
        g_shaders_dir = "./shaders";
        glViewport(_viewport[0], _viewport[1], _viewport[2], _viewport[3]);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
    GLint _viewport[4] = {0, 0, 0, 0};
};

TEST_F(Render_context_test, every_allocation_sizes_and_fills_everything)
{
    // Another unit's 2D texture (the polygoniser keeps tables there) stays bound.
    GLuint table = 0;
    glGenTextures(1, &table);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, table);

    // Built while unit 1 is active, so an allocation that left its own texture or 0 bound would be
    // noticed at once.
    Render_context ctx(20, 10);
    EXPECT_EQ(get_int(GL_TEXTURE_BINDING_2D), GLint(table));
    expect_sized(ctx, 20, 10);
    const GlBuffer_obj* colour = ctx._pbo_color.get();
    // Covers a change of shape, the same size twice, a narrower but taller one, and finally an
    // empty one.
    for (auto size : {std::make_pair(33, 7), std::make_pair(33, 7), std::make_pair(5, 12),
                      std::make_pair(0, 0)}) {
        ctx.reshape(size.first, size.second);
        expect_sized(ctx, size.first, size.second);
    }
    // The buffers are kept and refilled, not remade.
    EXPECT_EQ(ctx._pbo_color.get(), colour);
    EXPECT_EQ(get_int(GL_TEXTURE_BINDING_2D), GLint(table));

    // Unbound and back on unit 0 before the texture is deleted, as later tests start from there.
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    glDeleteTextures(1, &table);
}

TEST_F(Render_context_test, picks_reach_the_corner_of_the_new_size)
{
    Render_context ctx(8, 8);
    EXPECT_EQ(pick_everything_at(ctx, 7, 7), 7);
    // Outside the 8 × 8 buffer now, but the last pixel once it becomes 20 × 12.
    EXPECT_EQ(pick_everything_at(ctx, 19, 11), -1);

    ctx.reshape(20, 12);
    EXPECT_EQ(pick_everything_at(ctx, 19, 11), 7);
    EXPECT_EQ(pick_everything_at(ctx, 19, 0), 7);
    // One column past the right edge, since x runs from 0 to 19.
    EXPECT_EQ(pick_everything_at(ctx, 20, 11), -1);

    ctx.reshape(4, 3);
    EXPECT_EQ(pick_everything_at(ctx, 3, 2), 7);
    // Valid before the shrink, so a picking buffer left at its old size would still answer 7.
    EXPECT_EQ(pick_everything_at(ctx, 19, 11), -1);
}

TEST_F(Render_context_test, the_last_context_takes_the_shared_programs_with_it)
{
    // Held by pointers so that the test decides when each context dies.
    auto a = std::make_unique<Render_context>(4, 4);
    auto b = std::make_unique<Render_context>(6, 6);
    Shader_prog* peel = Depth_peeling::g_shader_peel;
    Shader_prog* pick = Shader_picking::g_shader;
    ASSERT_NE(peel, nullptr);
    ASSERT_NE(pick, nullptr);
    a.reset();
    // The second context still needs the programs, so they must be the very same objects.
    EXPECT_EQ(Depth_peeling::g_shader_peel, peel);
    EXPECT_EQ(Shader_picking::g_shader, pick);
    b.reset();
    EXPECT_FALSE(Depth_peeling::is_shaders_init);
    EXPECT_EQ(Depth_peeling::g_shader_peel, nullptr);
    EXPECT_EQ(Shader_picking::g_shader, nullptr);

    // A new context after the last one has gone must build the programs again.
    Render_context c(4, 4);
    EXPECT_TRUE(Depth_peeling::is_shaders_usable);
    ASSERT_NE(Shader_picking::g_shader, nullptr);
    EXPECT_EQ(Shader_picking::g_shader->get_status(), 1);
}

} // namespace
