#pragma once

// A fresh temporary folder per test, removed afterwards, for tests that write
// small files and read them back.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdlib.h>
#include <string>

class Scratch_dir
{
public:
    Scratch_dir()
    {
        std::string tmpl = (std::filesystem::temp_directory_path() / "qv_test_XXXXXX").string();
        char* made = mkdtemp(tmpl.data());
        EXPECT_NE(made, nullptr);
        _dir = tmpl + "/";
    }
    ~Scratch_dir()
    {
        std::error_code ec;
        std::filesystem::remove_all(_dir, ec);
    }
    Scratch_dir(const Scratch_dir&) = delete;
    Scratch_dir& operator=(const Scratch_dir&) = delete;

    /// The folder, ending with '/'.
    const std::string& dir() const { return _dir; }
    /// The folder, without the final '/'.
    std::string folder() const { return _dir.substr(0, _dir.size() - 1); }

    /// Writes 'content' byte for byte to dir() + name and returns that path.
    std::string write(const std::string& name, const std::string& content) const
    {
        std::string path = _dir + name;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream out(path, std::ios::binary);
        out << content;
        return path;
    }

private:
    std::string _dir;
};
