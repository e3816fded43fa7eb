#include "test_temp_root.hpp"

#include <gtest/gtest.h>

#include "hidden_gl_context.hpp"

#ifdef QV_GL_TESTS
#include "gl_test_env.hpp"
#endif

// Sanitizer settings live in the test programs themselves, so that a test run by
// hand behaves as under CTest.
//
// intercept_tls_get_addr=0: this runtime guesses the size of a dynamic TLS block
// (the thread-locals of a dlopen'ed library, such as the LLVM inside the GL
// driver) from the two words before it whenever the block starts 16 bytes into a
// page, where C libraries before 2.25 kept a header. Debian 12's C library takes
// the block from malloc, so those words are the allocator's chunk header: the
// leak check at exit then scans a made-up range and its tracer dies on signal 11,
// whenever the heap layout happens to put the block there. The blocks are still
// scanned without the interception: what the dynamic linker allocates is a root.
extern "C" const char* __asan_default_options()
{
    return "detect_leaks=1:intercept_tls_get_addr=0";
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
