#pragma once

// One private temporary folder per test program run, removed when the run
// ends. TMPDIR points into it (so Scratch_dir and QTemporaryDir land there),
// and so does Qt's runtime folder when none is set. A death-test child inherits
// the folder through its environment and owns nothing: whatever it leaves when
// it dies goes with its parent's folder. GoogleTest's captured streams are the
// exception: on Linux they always go to /tmp, so a death statement must not
// capture a stream.

#include <string>

class Test_temp_root
{
public:
    Test_temp_root(int argc, char** argv);
    ~Test_temp_root();
    Test_temp_root(const Test_temp_root&) = delete;
    Test_temp_root& operator=(const Test_temp_root&) = delete;

private:
    std::string _owned; ///< The folder this process removes; empty in a death-test child.
};
