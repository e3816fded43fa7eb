#include "test_temp_root.hpp"

#include <gtest/gtest.h>

#include "hidden_gl_context.hpp"

#ifdef QV_GL_TESTS
#include "gl_test_env.hpp"
#endif

// Sanitizer settings live in the test programs themselves, so that a test run by
// hand behaves as under CTest.
extern "C" const char* __asan_default_options()
{
    return Hidden_gl_context::asan_options();
}
extern "C" const char* __ubsan_default_options()
{
    return "print_stacktrace=1:halt_on_error=1";
}

extern "C" const char* __lsan_default_suppressions()
{
    return Hidden_gl_context::leak_suppressions();
}

int main(int argc, char** argv)
{
    Hidden_gl_context::default_environment();
    // The fork style hangs once a GL driver's threads exist; re-executing is safe everywhere.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Before InitGoogleTest, which strips the flag that marks a death-test child.
    const Test_temp_root temp_root(argc, argv);
    testing::InitGoogleTest(&argc, argv);
#ifdef QV_GL_TESTS
    testing::AddGlobalTestEnvironment(new Gl_test_env(argc, argv));
#endif
    return RUN_ALL_TESTS();
}
