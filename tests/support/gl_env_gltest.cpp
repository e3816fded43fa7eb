/*
 * Checks that the current context answers a version query, then that a clear colour comes back
 * from a pixel read.
 */
#include "support/gl_test_env.hpp"

#include <cstring>

#include <gtest/gtest.h>

TEST(Gl_env, context_is_current_and_draws)
{
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    ASSERT_NE(version, nullptr);
    EXPECT_GT(std::strlen(version), 0u);

    glViewport(0, 0, 4, 4);
    glClearColor(1.f, 0.5f, 0.f, 1.f);
    glClear(GL_COLOR_BUFFER_BIT);
    unsigned char px[4] = {0, 0, 0, 0};
    glReadPixels(1, 1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
    EXPECT_EQ(px[0], 255);
    // 0.5 scales to 127.5 in eight bits, so 127 and 128 are both accepted.
    EXPECT_NEAR(px[1], 128, 1);
    EXPECT_EQ(px[2], 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
