#include "test_temp_root.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <stdlib.h>
#include <sys/stat.h>

namespace {

// GoogleTest re-runs the program with this flag to run one death test's statement.
bool is_death_test_child(int argc, char** argv)
{
    static const char flag[] = "--gtest_internal_run_death_test";
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], flag, sizeof(flag) - 1) == 0) return true;
    return false;
}

} // namespace

Test_temp_root::Test_temp_root(int argc, char** argv)
{
    if (is_death_test_child(argc, argv)) return;
    std::error_code ec;
    std::string tmpl = (std::filesystem::temp_directory_path(ec) / "qv_run_XXXXXX").string();
    if (ec || !mkdtemp(tmpl.data())) {
        std::perror("cannot create the test run's temporary folder");
        std::abort();
    }
    _owned = tmpl;
    setenv("TMPDIR", _owned.c_str(), 1);
    setenv("TEST_TMPDIR", _owned.c_str(), 1);
    // Unset, Qt makes and keeps $TMPDIR/runtime-$USER (and warns); it wants mode 0700.
    const std::string runtime = _owned + "/runtime";
    if (mkdir(runtime.c_str(), 0700) == 0) setenv("XDG_RUNTIME_DIR", runtime.c_str(), 0);
}

Test_temp_root::~Test_temp_root()
{
    if (_owned.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(_owned, ec);
}
