/*
 * Checks that Input_file opens regular files only, tells files apart by identity and not by path,
 * and reads them whole. An object is opened by its constructor and asked with is_open(); its
 * content then comes from read_all(), or the descriptor is handed on to a C stream. The files are
 * made in a scratch folder, apart from a few system paths.
 */
#include "parsers/input_file.hpp"

#include "support/scratch_dir.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

using Loader::Input_file;

TEST(Input_file, only_regular_files_are_opened)
{
    Scratch_dir dir;
    const std::string file = dir.write("f.txt", "abc");
    const std::string fifo = dir.dir() + "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Links are followed and judged by their target: the one to the file opens, the one to the
    // FIFO does not.
    const std::string to_file = dir.dir() + "to_file", to_fifo = dir.dir() + "to_fifo";
    ASSERT_EQ(symlink(file.c_str(), to_file.c_str()), 0);
    ASSERT_EQ(symlink(fifo.c_str(), to_fifo.c_str()), 0);

    struct Case
    {
        std::string path;
        bool opened;
    };
    // A FIFO without writer would block a plain open for good; a device such as /dev/zero
    // never ends; a folder has no content.
    const Case cases[] = {{file, true},          {to_file, true},      {dir.dir() + "none", false},
                          {dir.folder(), false}, {fifo, false},        {to_fifo, false},
                          {"/dev/zero", false},  {"/dev/null", false}, {"", false}};
    for (const Case& c : cases) {
        Input_file f(c.path);
        EXPECT_EQ(f.is_open(), c.opened) << c.path;
        EXPECT_EQ(f.fd() >= 0, c.opened) << c.path;
        // Starts filled, so that a failed read is seen to clear the string rather than leave the
        // old content.
        std::string out = "old";
        EXPECT_EQ(f.read_all(out), c.opened) << c.path;
        EXPECT_EQ(out, c.opened ? "abc" : "") << c.path;
        EXPECT_EQ(Loader::read_whole_file(c.path, out), c.opened) << c.path;
    }
}

TEST(Input_file, size_and_identity)
{
    Scratch_dir dir;
    const std::string a = dir.write("sub/a.png", "12345");
    const std::string b = dir.write("b.png", "12345");
    Input_file fa(a), fa_again(dir.dir() + "sub/../sub/./a.png"), fb(b);
    ASSERT_TRUE(fa.is_open() && fa_again.is_open() && fb.is_open());
    EXPECT_EQ(fa.size(), 5u);
    EXPECT_EQ(fa.id(), fa_again.id()); // one file however its path is spelt
    EXPECT_NE(fa.id(), fb.id());       // same content, other file
}

TEST(Input_file, whole_file_of_any_size)
{
    Scratch_dir dir;
    // Empty, a single byte, one below and exactly 4096, and a size of many such blocks.
    for (std::size_t size : {std::size_t(0), std::size_t(1), std::size_t(4095), std::size_t(4096),
                             std::size_t(100000)}) {
        std::string text(size, 'x');
        // Letters that vary with the position make blocks put together in the wrong order show up,
        // which a text of equal bytes would hide.
        for (std::size_t i = 0; i < size; i += 7)
            text[i] = char('a' + i % 26);
        std::string out = "old";
        EXPECT_TRUE(Loader::read_whole_file(dir.write("f", text), out)) << size;
        EXPECT_EQ(out, text) << size;
    }
    // A regular file that reports no size is read to its end all the same.
    std::string out;
    EXPECT_TRUE(Loader::read_whole_file("/proc/self/status", out));
    EXPECT_NE(out.find("Name:"), std::string::npos);
}

TEST(Input_file, handed_to_a_c_stream)
{
    Scratch_dir dir;
    Input_file f(dir.write("p.ppm", "P6\n"));
    const Loader::Stdio_file stream = f.release_to_stdio();
    ASSERT_NE(stream, nullptr);
    EXPECT_FALSE(f.is_open()); // the stream owns the descriptor
    char line[8] = {};
    EXPECT_NE(std::fgets(line, sizeof(line), stream.get()), nullptr);
    EXPECT_STREQ(line, "P6\n");

    // A file that was not opened gives a null stream, not a stream on a bad descriptor.
    Input_file none(dir.dir() + "none");
    EXPECT_EQ(none.release_to_stdio(), nullptr);
}
