// Cases run one at a time by test_main_test, each in a fresh process built on
// the common test main, so that what happens at exit can be looked at.

#include "support/hidden_gl_context.hpp"
#include "support/scratch_dir.hpp"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <dlfcn.h>

#include <gtest/gtest.h>

TEST(Test_main_child, scratch_in_a_dying_child)
{
    Scratch_dir outer;
    outer.write("kept", "x");
    // The child re-runs this case up to here (making its own 'outer'), then dies.
    EXPECT_DEATH(
        {
            Scratch_dir inner;
            inner.write("lost", "y");
            std::abort();
        },
        "");
}

TEST(Test_main_child, dynamic_tls_block_at_a_page_start)
{
    void* module = dlopen(QV_DYNAMIC_TLS_MODULE, RTLD_NOW);
    ASSERT_NE(module, nullptr) << dlerror();
    auto block_of = reinterpret_cast<long* (*)()>(dlsym(module, "dynamic_tls_block"));
    ASSERT_NE(block_of, nullptr);

    // Chunks of one size come in rising order: stop where the next one starts 16
    // bytes into a page, so that the block (the same size) is allocated there.
    std::vector<void*> held;
    held.reserve(1 << 16);
    std::uintptr_t prev = 0;
    while (held.size() < held.capacity()) {
        void* p = std::malloc(sizeof(long[4]));
        held.push_back(p);
        const auto at = reinterpret_cast<std::uintptr_t>(p);
        const std::uintptr_t step = at - prev;
        if (prev && at > prev && step < 256 && (at + step) % 4096 == 16) break;
        prev = at;
    }
    const long* block = block_of();
    for (void* p : held)
        std::free(p);
    ASSERT_EQ(reinterpret_cast<std::uintptr_t>(block) % 4096, 16u)
        << "the block did not land where the fault shows; the test proves nothing";
}

TEST(Test_main_child, exit_with_the_gl_context_open)
{
    static int argc = 1;
    static char name[] = "test_main_child";
    static char* argv[] = {name, nullptr};
    std::string error;
    if (!Hidden_gl_context::open(argc, argv, error)) GTEST_SKIP() << error;
    // As code that ends the program on an error does, with the context still open.
    std::fflush(stdout);
    std::exit(3);
}
