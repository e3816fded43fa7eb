/*
 * Checks the guards put around GL calls: a call without error continues, and an error prints file,
 * line, call text and message before an assertion ends the program. The failing calls run in
 * death-test children, so neither the abort nor the pending GL error reaches this process. The
 * patterns are matched against the child's stderr, so the report's wording and line order are
 * fixed here.
 */
#include "support/gl_test_env.hpp"
#include "utils/gl_utils/glassert.hpp"

#include <gtest/gtest.h>

namespace {

TEST(Gl_assert, passing_calls_continue)
{
    glAssert(glEnable(GL_DEPTH_TEST));
    // The value form passes the call's own result through.
    const GLboolean on = glAssert_val(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_EQ(on, GL_TRUE);
    glAssert(glDisable(GL_DEPTH_TEST));
}

TEST(Gl_assert_death, invalid_enum_reports_four_lines_then_asserts)
{
    // 0xFFFF is no capability, so the GL raises GL_INVALID_ENUM, 0x0500, which is 1280 in decimal.
    EXPECT_DEATH(glAssert(glEnable(0xFFFF)), "OpenGL error : .*glassert_gltest\\.cpp\n"
                                             "line : [0-9]+\n"
                                             "Source code : glEnable\\(0xFFFF\\)\n"
                                             "Message : invalid enumerant\\(1280\\)\n"
                                             ".*Assertion `false' failed");
}

TEST(Gl_assert_death, statement_text_is_the_expanded_call)
{
    // GLEW entry points appear under their pointer names, constants as literals.
    EXPECT_DEATH(glAssert(glBindBuffer(0xFFFF, 0)),
                 "Source code : __glewBindBuffer\\(0xFFFF, 0\\)\n"
                 "Message : invalid enumerant\\(1280\\)");
    EXPECT_DEATH(glAssert(glTexParameteri(GL_TEXTURE_2D, 0xFFFF, GL_LINEAR)),
                 "Source code : glTexParameteri\\(0x0DE1, 0xFFFF, 0x2601\\)");
}

TEST(Gl_assert_death, value_form_reports_code)
{
    // This form prints the word code in place of the call, so only the file and line lead to the
    // source.
    EXPECT_DEATH((void)glAssert_val(glIsEnabled(0xFFFF)),
                 "Source code : code\nMessage : invalid enumerant\\(1280\\)\n"
                 ".*Assertion `false' failed");
}

TEST(Gl_assert_death, earlier_unguarded_error_surfaces_at_next_guarded_call)
{
    // The GL keeps an error until glGetError reads it, so the valid glDisable is reported for the
    // glEnable before it.
    EXPECT_DEATH(
        {
            glEnable(0xFFFF);
            glAssert(glDisable(GL_BLEND));
        },
        "Source code : glDisable\\(0x0BE2\\)\nMessage : invalid enumerant\\(1280\\)");
}

TEST(Gl_assert, report_survives_unknown_error_code)
{
    // GLU has no text for GL_CONTEXT_LOST: the report must still be written and
    // the error stream must keep working afterwards.
    testing::internal::CaptureStderr();
    // 0x0507 is 1287. Writing a null char pointer to std::cerr would set its bad bit and silence
    // everything after it, hence the second write.
    Gl_assert::report_error("file.cpp", 12, "call()", 0x0507);
    std::cerr << "still writing";
    const std::string out = testing::internal::GetCapturedStderr();
    EXPECT_NE(out.find("OpenGL error : file.cpp\nline : 12\nSource code : call()\nMessage : "),
              std::string::npos);
    EXPECT_NE(out.find("(1287)\n"), std::string::npos);
    EXPECT_NE(out.find("still writing"), std::string::npos);
    EXPECT_TRUE(std::cerr.good());
}

} // namespace

TEST(Gl_assert_death, allocation_form_stops_on_errors_other_than_out_of_memory)
{
    GLuint tex = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    EXPECT_TRUE(glAssert_alloc(
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr)));
    glBindTexture(GL_TEXTURE_2D, 0);
    glDeleteTextures(1, &tex);
    EXPECT_DEATH((void)glAssert_alloc(glEnable(0xFFFF)),
                 "Source code : glEnable\\(0xFFFF\\)\nMessage : invalid enumerant\\(1280\\)\n"
                 ".*Assertion `false' failed");
}
