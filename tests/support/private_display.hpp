#pragma once

// An X server of the test's own (Xvfb, 1600 x 1200 x 24), so that windows of other tests never
// cover what a test looks at.

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

class Private_display
{
public:
    Private_display()
    {
        int fds[2];
        if (pipe(fds) != 0) return;
        const std::string fd = std::to_string(fds[1]);
        const char* argv[] = {"Xvfb",         "-displayfd", fd.c_str(), "-screen",  "0",
                              "1600x1200x24", "-nolisten",  "tcp",      "-noreset", nullptr};
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addclose(&fa, fds[0]);
        posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
        const int rc = posix_spawnp(&_pid, "Xvfb", &fa, nullptr, const_cast<char**>(argv), environ);
        posix_spawn_file_actions_destroy(&fa);
        close(fds[1]);
        if (rc != 0) {
            _pid = -1;
            close(fds[0]);
            return;
        }
        // The server writes its display number once it accepts clients.
        std::string number;
        char c;
        while (read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(fds[0]);
        if (!number.empty()) _name = ":" + number;
    }
    ~Private_display()
    {
        if (_pid > 0) {
            kill(_pid, SIGTERM);
            int st = 0;
            waitpid(_pid, &st, 0);
        }
    }
    Private_display(const Private_display&) = delete;
    Private_display& operator=(const Private_display&) = delete;

    /// The display name (":N"), empty when the server could not be started.
    const std::string& name() const { return _name; }

private:
    pid_t _pid = -1;
    std::string _name;
};
