// What the common test main gives every test program, seen from outside: a
// program built on it (test_main_child) runs one case, and its exit is checked.

#include "support/scratch_dir.hpp"

#include <QProcess>
#include <QProcessEnvironment>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

struct Child_run
{
    int exit_code = -1;
    std::string output;
};

// Runs the one case 'name' of test_main_child with TMPDIR set to 'tmpdir'.
Child_run run_child(const std::string& name, const std::string& tmpdir)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TMPDIR", QString::fromStdString(tmpdir));
    env.remove("TEST_TMPDIR");
    env.remove("XDG_RUNTIME_DIR");
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QV_TEST_MAIN_CHILD,
                {QString::fromStdString("--gtest_filter=Test_main_child." + name)});
    const bool finished = child.waitForFinished(-1);
    Child_run run;
    run.output = child.readAll().toStdString();
    if (finished && child.exitStatus() == QProcess::NormalExit) run.exit_code = child.exitCode();
    return run;
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool g_has_asan = true;
#elif defined(__has_feature)
constexpr bool g_has_asan = __has_feature(address_sanitizer);
#else
constexpr bool g_has_asan = false;
#endif

} // namespace

TEST(Test_main, a_run_leaves_nothing_in_the_temporary_folder)
{
    Scratch_dir tmp;
    const Child_run run = run_child("scratch_in_a_dying_child", tmp.folder());
    EXPECT_EQ(run.exit_code, 0) << run.output;
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(tmp.folder()))
        left.push_back(entry.path().string());
    EXPECT_TRUE(left.empty()) << left.size() << " left, first " << left.front();
}

TEST(Test_main, leak_check_survives_dynamic_tls_at_a_page_start)
{
    if (!g_has_asan) GTEST_SKIP() << "the leak check comes with AddressSanitizer";
    Scratch_dir tmp;
    const Child_run run = run_child("dynamic_tls_block_at_a_page_start", tmp.folder());
    EXPECT_EQ(run.exit_code, 0) << run.output;
    EXPECT_EQ(run.output.find("LeakSanitizer has encountered a fatal error"), std::string::npos)
        << run.output;
}

TEST(Test_main, exit_with_the_gl_context_open_ends_with_its_status)
{
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display for a GL context";
    Scratch_dir tmp;
    const Child_run run = run_child("exit_with_the_gl_context_open", tmp.folder());
    // A signal here (exit_code -1) is the teardown at exit reaching Qt after its own data went.
    EXPECT_EQ(run.exit_code, 3) << run.output;
}
