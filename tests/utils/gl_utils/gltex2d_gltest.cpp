/*
 * Checks that GlTex2D sets up, allocates, moves and deletes a GL texture without disturbing the
 * texture its caller has bound. The fixture binds a texture of its own, _other, before each of its
 * tests, so a change of binding shows up as a different name. Settings are read back from GL
 * through tex_param and level_param, which query the bound texture; a test therefore calls bind
 * first. The same order holds for allocate, which asserts that its texture is the bound one.
 */
#include "support/gl_test_env.hpp"
#include "support/move_only.hpp"
#include "utils/gl_utils/gltex2d.hpp"

#include <memory>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace {

GLint tex_param(GLenum pname)
{
    // A GL query that fails leaves its output untouched, so -1 shows up as a mismatch in the
    // caller's check.
    GLint v = -1;
    glGetTexParameteriv(GL_TEXTURE_2D, pname, &v);
    return v;
}

GLint level_param(int level, GLenum pname)
{
    GLint v = -1;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, pname, &v);
    return v;
}

class GlTex2D_test : public testing::Test
{
protected:
    void SetUp() override
    {
        glGenTextures(1, &_other);
        glBindTexture(GL_TEXTURE_2D, _other);
    }
    void TearDown() override
    {
        // Unbinding comes first so that no deleted name is in play; the error check then catches
        // any GL error the test body raised and did not read.
        glBindTexture(GL_TEXTURE_2D, 0);
        glDeleteTextures(1, &_other);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
    GLuint _other = 0;
};

// One minification filter with what the constructor must derive from it. Magnification has no
// mipmap modes in GL, so GL_LINEAR_MIPMAP_NEAREST, for instance, must give GL_LINEAR there and
// turn mipmap generation on.
struct Filter_row
{
    GLenum min_filter;
    GLint mag_filter;
    bool mipmap;
};

TEST_F(GlTex2D_test, filter_table)
{
    const Filter_row rows[] = {
        {GL_NEAREST, GL_NEAREST, false},
        {GL_LINEAR, GL_LINEAR, false},
        {GL_NEAREST_MIPMAP_NEAREST, GL_NEAREST, true},
        {GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR, true},
        {GL_NEAREST_MIPMAP_LINEAR, GL_NEAREST, true},
        {GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, true},
    };
    for (const Filter_row& r : rows) {
        SCOPED_TRACE(r.min_filter);
        GlTex2D tex(8, 4, 0, r.min_filter, GL_REPEAT, GL_RGBA);
        EXPECT_EQ(GlTex2D::get_currently_bind(), _other) << "construction keeps the binding";
        tex.bind();
        EXPECT_EQ(tex_param(GL_TEXTURE_MIN_FILTER), GLint(r.min_filter));
        EXPECT_EQ(tex_param(GL_TEXTURE_MAG_FILTER), r.mag_filter);
        EXPECT_EQ(tex_param(GL_GENERATE_MIPMAP), r.mipmap ? 1 : 0);
        EXPECT_EQ(tex_param(GL_TEXTURE_WRAP_S), GL_REPEAT);
        EXPECT_EQ(tex_param(GL_TEXTURE_WRAP_T), GL_REPEAT);

        tex.allocate(GL_UNSIGNED_BYTE, GL_RGBA, nullptr);
        // Lower levels exist only when generated from level 0.
        EXPECT_EQ(level_param(1, GL_TEXTURE_WIDTH), r.mipmap ? 4 : 0);
        glBindTexture(GL_TEXTURE_2D, _other);
    }
}

TEST_F(GlTex2D_test, allocate_uses_stored_size_and_format)
{
    GlTex2D tex(6, 3, 0, GL_LINEAR, GL_CLAMP, GL_RGBA);
    tex.bind();
    // Rows of 6 * 4 = 24 bytes are a multiple of 4, so GL's default row alignment adds no padding
    // and the bytes can be compared directly.
    std::vector<unsigned char> pixels(6 * 3 * 4, 200);
    tex.allocate(GL_UNSIGNED_BYTE, GL_RGBA, pixels.data());
    EXPECT_EQ(level_param(0, GL_TEXTURE_WIDTH), 6);
    EXPECT_EQ(level_param(0, GL_TEXTURE_HEIGHT), 3);
    EXPECT_EQ(level_param(0, GL_TEXTURE_INTERNAL_FORMAT), GL_RGBA);
    std::vector<unsigned char> back(pixels.size(), 0);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, back.data());
    EXPECT_EQ(back, pixels);

    // set_size alone keeps the old storage until the next allocation.
    tex.set_size(10, 2);
    EXPECT_EQ(level_param(0, GL_TEXTURE_WIDTH), 6);
    tex.allocate(GL_UNSIGNED_BYTE, GL_RGBA, nullptr);
    EXPECT_EQ(level_param(0, GL_TEXTURE_WIDTH), 10);
    EXPECT_EQ(level_param(0, GL_TEXTURE_HEIGHT), 2);
}

TEST_F(GlTex2D_test, default_texture_can_be_allocated)
{
    GlTex2D tex;
    EXPECT_EQ(GlTex2D::get_currently_bind(), _other);
    tex.bind();
    EXPECT_EQ(tex_param(GL_TEXTURE_MIN_FILTER), GL_LINEAR);
    EXPECT_EQ(tex_param(GL_TEXTURE_WRAP_S), GL_CLAMP);
    tex.set_size(4, 4);
    tex.allocate(GL_UNSIGNED_BYTE, GL_RGBA, nullptr);
    EXPECT_EQ(level_param(0, GL_TEXTURE_INTERNAL_FORMAT), GL_RGBA);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(GlTex2D_test, destruction_keeps_the_callers_binding)
{
    GLuint id = 0;
    {
        GlTex2D tex(2, 2, 0, GL_NEAREST, GL_CLAMP, GL_RGBA);
        id = tex.id();
        // A generated name counts as a texture only once it has been bound, so the constructor
        // must have bound it for a moment.
        EXPECT_TRUE(glIsTexture(id));
    }
    EXPECT_EQ(GlTex2D::get_currently_bind(), _other);
    EXPECT_FALSE(glIsTexture(id));
}

TEST_F(GlTex2D_test, destroying_the_bound_texture_leaves_no_texture_behind)
{
    GLuint id = 0;
    {
        GlTex2D tex(2, 2, 0, GL_NEAREST, GL_CLAMP, GL_RGBA);
        id = tex.id();
        tex.bind();
    }
    // GL resets the binding to 0 when the bound texture is deleted. A destructor that restored the
    // binding it had saved would bind the dead name again.
    EXPECT_EQ(GlTex2D::get_currently_bind(), 0u);
    EXPECT_FALSE(glIsTexture(id)) << "the deleted name must not be bound again";
}

TEST_F(GlTex2D_test, a_moved_texture_owns_its_name_once)
{
    static_assert(is_move_only_v<GlTex2D>, "one owner per texture name");
    // Held by pointer so that the moved-from object can be destroyed while its successor is still
    // alive.
    auto from = std::make_unique<GlTex2D>(4, 2, 0, GL_NEAREST, GL_CLAMP, GL_RGBA);
    const GLuint id = from->id();
    GlTex2D to(std::move(*from));
    EXPECT_EQ(to.id(), id);
    EXPECT_EQ(from->id(), 0u);
    from.reset();
    EXPECT_TRUE(glIsTexture(id)); // the moved-from object deleted nothing
    EXPECT_EQ(GlTex2D::get_currently_bind(), _other);

    // The size and format went with the texture.
    to.bind();
    to.allocate(GL_UNSIGNED_BYTE, GL_RGBA, nullptr);
    EXPECT_EQ(level_param(0, GL_TEXTURE_WIDTH), 4);
    EXPECT_EQ(level_param(0, GL_TEXTURE_HEIGHT), 2);
    EXPECT_EQ(tex_param(GL_TEXTURE_MIN_FILTER), GL_NEAREST);
    // Gives the assignment below a caller's binding to preserve, since to was bound until here.
    glBindTexture(GL_TEXTURE_2D, _other);

    // An assignment deletes the texture it replaces and keeps the caller's binding.
    GlTex2D other;
    const GLuint replaced = other.id();
    other = std::move(to);
    EXPECT_FALSE(glIsTexture(replaced));
    EXPECT_EQ(other.id(), id);
    EXPECT_EQ(to.id(), 0u);
    EXPECT_EQ(GlTex2D::get_currently_bind(), _other);
}

TEST_F(GlTex2D_test, shadow_map_and_screen_copy)
{
    GlTex2D depth(4, 4, 0, GL_NEAREST, GL_CLAMP, GL_DEPTH_COMPONENT);
    depth.bind();
    depth.allocate(GL_FLOAT, GL_DEPTH_COMPONENT, nullptr);
    depth.configure_as_shadow_map();
    EXPECT_EQ(tex_param(GL_TEXTURE_COMPARE_MODE), GL_COMPARE_R_TO_TEXTURE);
    EXPECT_EQ(tex_param(GL_TEXTURE_COMPARE_FUNC), GL_LEQUAL);

    GlTex2D colour(4, 4, 0, GL_NEAREST, GL_CLAMP, GL_RGBA);
    colour.bind();
    // No allocate came before, so the width of 4 shows that the copy itself defines level 0.
    colour.copy_screen_buffer();
    EXPECT_EQ(level_param(0, GL_TEXTURE_WIDTH), 4);
}

void allocate_unbound()
{
    GlTex2D tex(2, 2, 0, GL_NEAREST, GL_CLAMP, GL_RGBA);
    // Makes the binding differ from the texture's name, which trips the assertion in allocate.
    GlTex2D::unbind();
    tex.allocate(GL_UNSIGNED_BYTE, GL_RGBA, nullptr);
}

TEST(GlTex2D_death, allocating_an_unbound_texture_stops)
{
    EXPECT_DEATH(allocate_unbound(), "Assertion `_id == GlTex2D::get_currently_bind\\(\\)' failed");
}

void allocate_with_bad_format()
{
    GlTex2D tex(2, 2, 0, GL_NEAREST, GL_CLAMP, GL_RGBA);
    tex.bind();
    // The invalid pixel format makes glTexImage2D raise a GL error, which allocate must turn into
    // a stop.
    tex.allocate(GL_UNSIGNED_BYTE, 0xFFFF, nullptr);
}

TEST(GlTex2D_death, allocation_error_reports_the_call)
{
    EXPECT_DEATH(allocate_with_bad_format(),
                 "Source code : glTexImage2D\\(0x0DE1, 0, _internal_format, _width, _height, "
                 "_border, buffer_format, buffer_type, data \\)\n");
}

} // namespace
