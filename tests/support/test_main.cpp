#include <gtest/gtest.h>

#ifdef QV_GL_TESTS
#include "gl_test_env.hpp"
#endif

int main(int argc, char** argv)
{
    // The fork style hangs once a GL driver's threads exist; re-executing is safe everywhere.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    testing::InitGoogleTest(&argc, argv);
#ifdef QV_GL_TESTS
    testing::AddGlobalTestEnvironment(new Gl_test_env(argc, argv));
#endif
    return RUN_ALL_TESTS();
}
