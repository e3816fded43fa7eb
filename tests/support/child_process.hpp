#pragma once

// Programs started by tests: an executable run in a folder with extra environment variables, its
// standard output and error streams written to files.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

extern char** environ;

class Child_process
{
public:
    /// Starts exe with args in the folder cwd, with the process environment plus env (which
    /// overrides); its output streams go to out_file and err_file (empty: inherited).
    Child_process(const std::string& exe, const std::vector<std::string>& args,
                  const std::string& cwd,
                  const std::vector<std::pair<std::string, std::string>>& env,
                  const std::string& out_file, const std::string& err_file)
    {
        std::vector<std::string> envs;
        for (char** e = environ; *e; ++e) {
            const std::string kv = *e;
            bool replaced = false;
            for (const auto& [k, v] : env)
                replaced = replaced || kv.compare(0, k.size() + 1, k + "=") == 0;
            if (!replaced) envs.push_back(kv);
        }
        for (const auto& [k, v] : env)
            envs.push_back(k + "=" + v);
        std::vector<char*> envp;
        for (std::string& s : envs)
            envp.push_back(s.data());
        envp.push_back(nullptr);

        std::vector<std::string> argv_s{exe};
        argv_s.insert(argv_s.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& s : argv_s)
            argv.push_back(s.data());
        argv.push_back(nullptr);

        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        if (!out_file.empty())
            posix_spawn_file_actions_addopen(&fa, 1, out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                             0600);
        if (!err_file.empty())
            posix_spawn_file_actions_addopen(&fa, 2, err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                             0600);
        posix_spawn_file_actions_addchdir_np(&fa, cwd.c_str());
        const int rc = posix_spawn(&_pid, exe.c_str(), &fa, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&fa);
        EXPECT_EQ(rc, 0) << "cannot start " << exe;
        if (rc != 0) _pid = -1;
    }

    /// Ends the program if it still runs.
    ~Child_process()
    {
        if (_pid > 0 && !_status) {
            kill(_pid, SIGKILL);
            int st = 0;
            waitpid(_pid, &st, 0);
        }
    }
    Child_process(const Child_process&) = delete;
    Child_process& operator=(const Child_process&) = delete;

    pid_t pid() const { return _pid; }

    /// Whether the program has ended (its wait status is then kept).
    bool ended()
    {
        if (_status) return true;
        int st = 0;
        if (_pid > 0 && waitpid(_pid, &st, WNOHANG) == _pid) _status = st;
        return _status.has_value();
    }

    /// The exit status once the program has ended by itself within limit, or -1 (killed by a
    /// signal, or still running at the limit: it is then killed). The limit only bounds a
    /// failing run.
    int wait_exit(std::chrono::seconds limit)
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!ended() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (!ended()) return -1;
        return WIFEXITED(*_status) ? WEXITSTATUS(*_status) : -1;
    }

private:
    pid_t _pid = -1;
    std::optional<int> _status;
};
