/*
 * Checks the GlFbo class against what GL itself reports about bindings, attachments, draw buffers
 * and pixels. The usual path is bind(), set_render_size(), record_tex_attachment(),
 * update_attachments() and then check(), all while the frame buffer is bound. Beside this, the
 * class keeps a registry from names to objects and a record of the current binding, and the tests
 * compare both with GL after raw binds, context switches, moves and deletions. Fixture tests must
 * end with nothing bound and no GL error pending, because TearDown() checks for both.
 */
#include "support/gl_test_env.hpp"
#include "support/move_only.hpp"
#include "utils/gl_utils/glfbo.hpp"
#include "utils/gl_utils/gltex2d.hpp"

#include <QGLWidget>

#include <memory>
#include <utility>

#include <gtest/gtest.h>

namespace {

// Starts from -1 so that a rejected query does not look like binding 0.
GLint get_int(GLenum pname)
{
    GLint v = -1;
    glGetIntegerv(pname, &v);
    return v;
}

// Asks GL directly, as a check on GlFbo::currently_bound(), which gives the class's own answer.
GLint bound_fbo()
{
    return get_int(GL_FRAMEBUFFER_BINDING_EXT);
}

// Reads from the frame buffer bound at the time, so the one under test must be bound first.
GLint attachment_param(GLenum attachment, GLenum pname)
{
    GLint v = -1;
    glGetFramebufferAttachmentParameterivEXT(GL_FRAMEBUFFER_EXT, attachment, pname, &v);
    return v;
}

// format is given to the texture at construction, while pixel_format and type describe the data
// passed to allocate(). That data is null here, so the contents are undefined until something is
// drawn or cleared.
std::unique_ptr<GlTex2D> make_tex(int w, int h, GLenum format, GLenum pixel_format, GLenum type)
{
    auto tex = std::make_unique<GlTex2D>(w, h, 0, GL_NEAREST, GL_CLAMP, format);
    tex->bind();
    tex->allocate(type, pixel_format, nullptr);
    GlTex2D::unbind();
    return tex;
}

// Saves the viewport, which use_as_target() changes, and puts it back after each test. A test's
// local objects are already destroyed when TearDown() runs, so its checks cover their destructors
// too.
class GlFbo_test : public testing::Test
{
protected:
    void SetUp() override { glGetIntegerv(GL_VIEWPORT, _viewport); }
    void TearDown() override
    {
        glViewport(_viewport[0], _viewport[1], _viewport[2], _viewport[3]);
        EXPECT_EQ(GlFbo::currently_bound(), 0u);
        EXPECT_EQ(bound_fbo(), 0);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
    GLint _viewport[4] = {0, 0, 0, 0};
};

TEST_F(GlFbo_test, bind_and_unbind_follow_the_real_binding)
{
    GlFbo fbo(false, GlFbo::COLOR);
    EXPECT_NE(fbo.id(), 0u);
    // Construction alone enters the object in the registry; no bind is needed.
    EXPECT_EQ(GlFbo::find(fbo.id()), &fbo);
    fbo.bind();
    EXPECT_EQ(bound_fbo(), GLint(fbo.id()));
    EXPECT_EQ(GlFbo::currently_bound(), fbo.id());

    // Unbound behind its back, it still binds; bound behind its back, it still unbinds.
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    // The raw call above did not go through the class. If bind() trusted only its own record, it
    // would take the frame buffer for bound and skip the GL call.
    fbo.bind();
    EXPECT_EQ(bound_fbo(), GLint(fbo.id()));
    fbo.unbind();
    EXPECT_EQ(bound_fbo(), 0);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, fbo.id());
    fbo.unbind();
    EXPECT_EQ(bound_fbo(), 0);
}

// Frame-buffer names are per context, and each viewport has its own context:
// neither what is bound in one nor a name equal to another's may leak across.
TEST_F(GlFbo_test, each_context_keeps_its_own_frame_buffers)
{
    auto first = std::make_unique<GlFbo>(false, GlFbo::COLOR);
    auto colour_a = make_tex(4, 4, GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE);
    first->bind();
    first->set_render_size(4, 4);
    first->record_tex_attachment(GL_COLOR_ATTACHMENT0_EXT, colour_a->id());
    first->update_attachments(false);
    // Left bound here while the other context works.

    std::unique_ptr<QGLWidget> other = Gl_test_env::new_shared_widget();
    // The new widget's context is current by now. The two contexts share textures but not frame
    // buffers, so nothing is bound here although first is still bound in the other.
    EXPECT_EQ(GlFbo::currently_bound(), 0u);
    EXPECT_EQ(GlFbo::find(first->id()), nullptr);
    {
        // The inner scope makes second die while its own context is current and before the widget
        // is destroyed. Under the other context, its name could belong to a different frame
        // buffer.
        auto second = std::make_unique<GlFbo>(false, GlFbo::COLOR);
        auto colour_b = make_tex(4, 4, GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE);
        // Either context may hand out the same first names.
        EXPECT_EQ(GlFbo::find(second->id()), second.get());
        second->bind();
        EXPECT_EQ(bound_fbo(), GLint(second->id()));
        second->set_render_size(4, 4);
        second->record_tex_attachment(GL_COLOR_ATTACHMENT0_EXT, colour_b->id());
        second->update_attachments(false);
        EXPECT_TRUE(second->check());
        glClearColor(0.f, 0.f, 1.f, 1.f);
        second->clear_buffers(GlFbo::COLOR);
        second->unbind();
        EXPECT_EQ(bound_fbo(), 0);

        Gl_test_env::make_current();
        // No bind() is needed after the switch: the binding made earlier in this context is still
        // in force.
        EXPECT_EQ(GlFbo::currently_bound(), first->id());
        EXPECT_EQ(GlFbo::find(first->id()), first.get());
        glClearColor(1.f, 0.f, 0.f, 1.f);
        first->clear_buffers(GlFbo::COLOR);
        unsigned char px[4] = {0, 0, 0, 0};
        // Reads from the bound frame buffer, so red without blue shows that the clear went to
        // first and not to second.
        glReadPixels(1, 1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
        EXPECT_EQ(px[0], 255);
        EXPECT_EQ(px[2], 0);

        // The other context's frame buffer kept its own contents.
        other->makeCurrent();
        second->bind();
        glReadPixels(1, 1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
        EXPECT_EQ(px[0], 0);
        EXPECT_EQ(px[2], 255);
        second->unbind();
    }
    // The widget's context is still current here, and second has left the registry, so neither
    // object may be found.
    EXPECT_EQ(GlFbo::find(first->id()), nullptr);
    Gl_test_env::make_current();
    EXPECT_EQ(GlFbo::find(first->id()), first.get());
    other.reset();
    // Destroying the widget takes its context away, so the main one is made current again before
    // first is used.
    Gl_test_env::make_current();
    first->unbind();
    glClearColor(0.f, 0.f, 0.f, 0.f);
}

TEST_F(GlFbo_test, depth_texture_replaces_the_render_buffer)
{
    auto colour = make_tex(8, 8, GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE);
    auto depth = make_tex(8, 8, GL_DEPTH_COMPONENT, GL_DEPTH_COMPONENT, GL_FLOAT);
    GlFbo fbo(false, GlFbo::COLOR | GlFbo::DEPTH);
    fbo.bind();
    fbo.set_render_size(8, 8);
    // The render buffer is already attached after set_render_size(), before any
    // update_attachments() call.
    EXPECT_EQ(attachment_param(GL_DEPTH_ATTACHMENT_EXT, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE_EXT),
              GL_RENDERBUFFER_EXT);

    fbo.record_tex_attachment(GL_COLOR_ATTACHMENT0_EXT, colour->id());
    fbo.record_tex_attachment(GL_DEPTH_ATTACHMENT_EXT, depth->id());
    fbo.update_attachments(false);
    EXPECT_TRUE(fbo.check());
    EXPECT_EQ(attachment_param(GL_DEPTH_ATTACHMENT_EXT, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE_EXT),
              GL_TEXTURE);
    // The type alone would also fit another texture, so the name is compared as well.
    EXPECT_EQ(attachment_param(GL_DEPTH_ATTACHMENT_EXT, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME_EXT),
              GLint(depth->id()));

    // Resizing regrows the render buffer but leaves the depth texture in place.
    colour->bind();
    // The frame buffer does not resize its textures; the caller does, and then passes on the same
    // size. With the EXT extension, attachments of unequal size make a frame buffer incomplete.
    colour->set_size(16, 4);
    colour->allocate(GL_UNSIGNED_BYTE, GL_RGBA, nullptr);
    depth->bind();
    depth->set_size(16, 4);
    depth->allocate(GL_FLOAT, GL_DEPTH_COMPONENT, nullptr);
    GlTex2D::unbind();
    fbo.set_render_size(16, 4);
    // Passing true reattaches what is already recorded, which is needed after a change of size.
    fbo.update_attachments(true);
    EXPECT_TRUE(fbo.check());
    EXPECT_EQ(attachment_param(GL_DEPTH_ATTACHMENT_EXT, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME_EXT),
              GLint(depth->id()));
    EXPECT_EQ(fbo.width(), 16);
    EXPECT_EQ(fbo.height(), 4);

    // Detaching the depth texture puts the render buffer back.
    fbo.record_tex_detachment(GL_DEPTH_ATTACHMENT_EXT);
    fbo.update_attachments(false);
    EXPECT_EQ(attachment_param(GL_DEPTH_ATTACHMENT_EXT, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE_EXT),
              GL_RENDERBUFFER_EXT);
    EXPECT_TRUE(fbo.check());
    fbo.unbind();
}

TEST_F(GlFbo_test, second_note_for_a_point_wins)
{
    // The two textures are alike except for their names, so the name is what shows which one was
    // attached.
    auto a = make_tex(4, 4, GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE);
    auto b = make_tex(4, 4, GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE);
    GlFbo fbo(false, GlFbo::COLOR);
    fbo.bind();
    fbo.set_render_size(4, 4);
    fbo.record_tex_attachment(GL_COLOR_ATTACHMENT0_EXT, a->id());
    fbo.record_tex_attachment(GL_COLOR_ATTACHMENT0_EXT, b->id());
    fbo.update_attachments(false);
    EXPECT_EQ(attachment_param(GL_COLOR_ATTACHMENT0_EXT, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME_EXT),
              GLint(b->id()));
    fbo.unbind();
}

TEST_F(GlFbo_test, target_sets_viewport_masks_and_clears)
{
    auto colour = make_tex(4, 2, GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE);
    GlFbo fbo(false, GlFbo::COLOR | GlFbo::DEPTH);
    fbo.bind();
    // Width and height differ so that swapping them in the viewport would be noticed.
    fbo.set_render_size(4, 2);
    fbo.record_tex_attachment(GL_COLOR_ATTACHMENT0_EXT, colour->id());
    fbo.update_attachments(false);
    fbo.unbind();

    // All writes are switched off first, so the clear below can only reach the pixels if
    // use_as_target() opens the masks again.
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glDepthMask(GL_FALSE);
    fbo.use_as_target();
    EXPECT_EQ(bound_fbo(), GLint(fbo.id()));
    GLint vp[4];
    glGetIntegerv(GL_VIEWPORT, vp);
    EXPECT_EQ(vp[2], 4);
    EXPECT_EQ(vp[3], 2);
    GLboolean cm[4];
    glGetBooleanv(GL_COLOR_WRITEMASK, cm);
    EXPECT_TRUE(cm[0] && cm[3]);

    glClearColor(0.f, 1.f, 0.f, 1.f);
    // Asks for a stencil clear although this frame buffer was not created with one; it must pass
    // without a GL error.
    fbo.clear_buffers(GlFbo::COLOR | GlFbo::DEPTH | GlFbo::STENCIL);
    unsigned char px[4] = {0, 0, 0, 0};
    glReadPixels(3, 1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
    EXPECT_EQ(px[1], 255);
    EXPECT_EQ(px[0], 0);
    fbo.unbind();
    glClearColor(0.f, 0.f, 0.f, 0.f);
}

TEST_F(GlFbo_test, colourless_target_draws_no_colour_and_unbind_restores)
{
    auto depth = make_tex(4, 4, GL_DEPTH_COMPONENT, GL_DEPTH_COMPONENT, GL_FLOAT);
    GlFbo fbo(false, GlFbo::DEPTH);
    fbo.bind();
    fbo.set_render_size(4, 4);
    fbo.record_tex_attachment(GL_DEPTH_ATTACHMENT_EXT, depth->id());
    fbo.update_attachments(false);
    // The draw buffer is part of each frame buffer's own state, so it is read while this one is
    // bound.
    const GLint own_draw_buffer = get_int(GL_DRAW_BUFFER);
    fbo.unbind();

    fbo.use_as_target();
    // Without a colour attachment, a draw buffer that names one would make the frame buffer
    // incomplete under the EXT extension.
    EXPECT_EQ(get_int(GL_DRAW_BUFFER), GL_NONE);
    fbo.unbind();
    EXPECT_EQ(GlFbo::_draw_buffer_save._drawBuffer, own_draw_buffer);
    // A raw bind shows what unbind() left in the frame buffer, without the class changing the
    // state again.
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, fbo.id());
    EXPECT_EQ(get_int(GL_DRAW_BUFFER), own_draw_buffer);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    // The window's draw buffer must not have picked up the GL_NONE meant for the frame buffer.
    EXPECT_EQ(get_int(GL_DRAW_BUFFER), GL_BACK);
}

TEST_F(GlFbo_test, destroying_another_frame_buffer_keeps_the_bound_one)
{
    GlFbo a(false, GlFbo::COLOR);
    {
        GlFbo b(false, GlFbo::COLOR);
        a.bind();
        EXPECT_NE(b.id(), a.id());
    }
    // The destructor of b ran while a was bound, and may undo a binding only if it is its own.
    EXPECT_EQ(bound_fbo(), GLint(a.id()));
    a.unbind();
}

TEST_F(GlFbo_test, destroying_the_bound_frame_buffer_leaves_none_bound)
{
    GLuint old_id = 0;
    {
        GlFbo a(false, GlFbo::COLOR);
        a.bind();
        // Kept for the lookup after the object is gone.
        old_id = a.id();
    }
    EXPECT_EQ(bound_fbo(), 0);
    EXPECT_EQ(GlFbo::find(old_id), nullptr);

    // A new frame buffer, likely under the recycled name, must really bind.
    GlFbo b(false, GlFbo::COLOR);
    b.bind();
    EXPECT_EQ(bound_fbo(), GLint(b.id()));
    b.unbind();
}

TEST_F(GlFbo_test, scoped_binder_puts_the_previous_binding_back)
{
    GlFbo a(false, GlFbo::COLOR);
    GlFbo b(false, GlFbo::COLOR);
    a.bind();
    {
        // Takes a GL name rather than an object, and restores the earlier binding at the end of
        // the scope.
        GlFbo::Scoped_binder bind_b(b.id());
        EXPECT_EQ(bound_fbo(), GLint(b.id()));
    }
    EXPECT_EQ(bound_fbo(), GLint(a.id()));
    a.unbind();
}

TEST_F(GlFbo_test, a_moved_frame_buffer_keeps_its_name_attachments_and_registration)
{
    static_assert(is_move_only_v<GlFbo>, "one owner per frame-buffer name");
    auto colour = make_tex(4, 4, GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE);
    auto from = std::make_unique<GlFbo>(false, GlFbo::COLOR | GlFbo::DEPTH);
    from->bind();
    from->set_render_size(4, 4);
    from->record_tex_attachment(GL_COLOR_ATTACHMENT0_EXT, colour->id());
    from->update_attachments(false);
    from->unbind();
    const GLuint id = from->id();

    GlFbo to(std::move(*from));
    EXPECT_EQ(to.id(), id);
    // The registry stores addresses, so a move has to redirect the entry to the new object.
    EXPECT_EQ(GlFbo::find(id), &to);
    EXPECT_EQ(to.width(), 4);
    from.reset(); // deletes and unregisters nothing
    EXPECT_TRUE(glIsFramebufferEXT(id));
    EXPECT_EQ(GlFbo::find(id), &to);

    // Its render buffer and texture came along: a resize reattaches them.
    to.bind();
    EXPECT_TRUE(to.check());
    to.set_render_size(4, 4);
    to.update_attachments(true);
    EXPECT_EQ(attachment_param(GL_COLOR_ATTACHMENT0_EXT, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME_EXT),
              GLint(colour->id()));
    EXPECT_EQ(attachment_param(GL_DEPTH_ATTACHMENT_EXT, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE_EXT),
              GL_RENDERBUFFER_EXT);
    EXPECT_TRUE(to.check());
    to.unbind();

    // An assignment deletes the frame buffer it replaces and takes over the registration.
    GlFbo other(false, GlFbo::COLOR);
    const GLuint replaced = other.id();
    // A frame-buffer name becomes a real object at its first bind. Without this, the check below
    // that it is deleted would pass in any case.
    other.bind();
    other.unbind();
    other = std::move(to);
    EXPECT_FALSE(glIsFramebufferEXT(replaced));
    EXPECT_EQ(GlFbo::find(replaced), nullptr);
    EXPECT_EQ(other.id(), id);
    EXPECT_EQ(GlFbo::find(id), &other);
}

TEST_F(GlFbo_test, a_moved_main_frame_buffer_stays_the_only_one)
{
    auto from = std::make_unique<GlFbo>(true, GlFbo::COLOR);
    GlFbo to(std::move(*from));
    // Only one object may stand for name 0, so the move has to pass the entry on instead of
    // registering a second one.
    EXPECT_EQ(GlFbo::find(0), &to);
    from.reset();
    EXPECT_EQ(GlFbo::find(0), &to);
}

TEST_F(GlFbo_test, main_frame_buffer_stands_for_the_window)
{
    GlFbo window(true, GlFbo::COLOR | GlFbo::DEPTH);
    EXPECT_EQ(window.id(), 0u);
    EXPECT_EQ(GlFbo::find(0), &window);
    window.bind();
    window.set_render_size(10, 10);
    // GL allows no attachments on the window's frame buffer, so the class has to ignore this. If
    // it tried to attach the made-up name 1, TearDown() would find the GL error.
    window.record_tex_attachment(GL_COLOR_ATTACHMENT0_EXT, 1);
    window.update_attachments(false);
    EXPECT_TRUE(window.check());
    window.unbind();
}

TEST_F(GlFbo_test, incomplete_frame_buffers_are_reported)
{
    GlFbo empty(false, GlFbo::COLOR);
    empty.bind();
    // Captures the output of check() alone, so the whole text can be compared.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(empty.check());
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "FBO::check() : FBO " + std::to_string(empty.id()) +
                  " not complete (error = 36055) : "
                  "GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT_EXT\n");
    empty.unbind();

    // A status without a name of its own: mixed sample counts.
    auto colour = make_tex(4, 4, GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE);
    GlFbo mixed(false, GlFbo::COLOR);
    mixed.bind();
    mixed.record_tex_attachment(GL_COLOR_ATTACHMENT0_EXT, colour->id());
    mixed.update_attachments(false);
    GLuint rb = 0;
    glGenRenderbuffersEXT(1, &rb);
    glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, rb);
    // Four samples here against a texture without multisampling give a status for which check()
    // has no name.
    glRenderbufferStorageMultisample(GL_RENDERBUFFER_EXT, 4, GL_RGBA8, 4, 4);
    glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT1_EXT, GL_RENDERBUFFER_EXT,
                                 rb);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(mixed.check());
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(") : Unknown ERROR\n"), std::string::npos) << err;
    // The render buffer was attached with raw GL calls, so it is detached and deleted by hand as
    // well.
    glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT1_EXT, GL_RENDERBUFFER_EXT,
                                 0);
    glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, 0);
    glDeleteRenderbuffersEXT(1, &rb);
    mixed.unbind();
}

// An empty frame buffer fails the check() that use_as_target() asserts. As with the two functions
// below, the body runs in a child process that stops, so nothing needs to be unbound.
void target_incomplete()
{
    GlFbo empty(false, GlFbo::COLOR);
    empty.use_as_target();
}

void two_main_frame_buffers()
{
    GlFbo a(true, GlFbo::COLOR);
    GlFbo b(true, GlFbo::COLOR);
}

// GL reports the status of the current binding only, so check() insists that its own frame buffer
// is bound.
void check_unbound()
{
    GlFbo a(false, GlFbo::COLOR);
    a.check();
}

TEST(GlFbo_death, misuse_stops)
{
    // The status message comes first, and the assertion must follow on a later line.
    EXPECT_DEATH(target_incomplete(), "not complete.*\n.*Assertion `check\\(\\)' failed");
    EXPECT_DEATH(two_main_frame_buffers(),
                 "Assertion `\\(!main\\) \\|\\| \\(_id_to_FBO.find\\( 0 \\) == "
                 "_id_to_FBO.end\\(\\) \\)' failed");
    EXPECT_DEATH(check_unbound(), "Assertion `_id == _currently_bound' failed");
}

} // namespace
