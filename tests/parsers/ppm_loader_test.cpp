#include "parsers/ppm_loader.hpp"

#include "support/scratch_dir.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

class Ppm_loader_test : public testing::Test
{
protected:
    void SetUp() override { _path = _scratch.dir() + "img.ppm"; }
    void TearDown() override { std::free(_data); }

    void write(const std::string& bytes)
    {
        std::ofstream out(_path, std::ios::binary);
        out << bytes;
    }

    // Reads with `read` (or `read_with_alpha`), capturing the standard output.
    bool load(bool alpha = false)
    {
        testing::internal::CaptureStdout();
        const bool ok = alpha ? Loader::Ppm_loader::read_with_alpha(_path, _w, _h, _data)
                              : Loader::Ppm_loader::read(_path, _w, _h, _data);
        _out = testing::internal::GetCapturedStdout();
        return ok;
    }

    Scratch_dir _scratch;
    std::string _dir, _path, _out;
    int _w = -7, _h = -7;
    int* _data = nullptr;
};

const std::string g_red_green =
    std::string("P6\n# made by hand\n2 1\n255\n") + std::string("\xFF\x00\x00\x00\xFF\x00", 6);

} // namespace

TEST_F(Ppm_loader_test, two_by_one_sample_with_comment)
{
    write(g_red_green);
    ASSERT_TRUE(load());
    EXPECT_EQ(_out, "img width = 2, height = 1\n");
    EXPECT_EQ(_w, 2);
    EXPECT_EQ(_h, 1);
    ASSERT_NE(_data, nullptr);
    EXPECT_EQ(_data[0], 0xFF);
    EXPECT_EQ(_data[1], 0xFF00);
}

TEST_F(Ppm_loader_test, alpha_mask_makes_black_opaque_and_full_channels_transparent)
{
    write("P6\n3 1\n255\n" + std::string("\xFF\x00\x00\x00\xFF\x00\x00\x00\x00", 9));
    ASSERT_TRUE(load(true));
    EXPECT_EQ(_data[0], 0);
    EXPECT_EQ(_data[1], 0);
    EXPECT_EQ(unsigned(_data[2]), 0xFF000000u);
}

TEST_F(Ppm_loader_test, blue_and_mid_grey_pack_into_their_bytes)
{
    write("P6\n2 1\n255\n" + std::string("\x00\x00\xFF\x40\x80\x20", 6));
    ASSERT_TRUE(load());
    EXPECT_EQ(_data[0], 0xFF0000);
    EXPECT_EQ(_data[1], 0x208040);
    std::free(_data);
    _data = nullptr;
    ASSERT_TRUE(load(true));
    EXPECT_EQ(unsigned(_data[1]), unsigned(255 - 0x80) << 24);
}

TEST_F(Ppm_loader_test, width_with_leading_zero_is_octal_height_is_decimal)
{
    write("P6\n010 010\n255\n" + std::string(3 * 8 * 10, '\x01'));
    ASSERT_TRUE(load());
    EXPECT_EQ(_w, 8);
    EXPECT_EQ(_h, 10);
    EXPECT_EQ(_data[79], 0x010101);
}

TEST_F(Ppm_loader_test, comment_after_size_line_is_taken_as_maximum_line)
{
    // The real maximum line "255\n" becomes the first pixel's bytes.
    write("P6\n1 2\n# note\n255\n" + std::string("\x01\x02\x03", 3));
    ASSERT_TRUE(load());
    EXPECT_EQ(_data[0], '2' | ('5' << 8) | ('5' << 16));
    EXPECT_EQ(_data[1], '\n' | (1 << 8) | (2 << 16));
}

TEST_F(Ppm_loader_test, one_line_header_takes_next_line_as_size_and_maximum_is_ignored)
{
    write("P6 9 9 255\n1 1\n65535\n" + std::string("\x0A\x0B\x0C", 3));
    ASSERT_TRUE(load());
    EXPECT_EQ(_w, 1);
    EXPECT_EQ(_h, 1);
    EXPECT_EQ(_data[0], 0x0C0B0A);
}

TEST_F(Ppm_loader_test, missing_file_and_wrong_magic_are_reported_on_stdout)
{
    EXPECT_FALSE(load());
    EXPECT_EQ(_out, "Image does not exist \n");
    write("P3\n1 1\n255\n1 2 3\n");
    EXPECT_FALSE(load());
    EXPECT_EQ(_out, "Image is not PPM\n");
    write("");
    EXPECT_FALSE(load());
    EXPECT_EQ(_out, "Image is not PPM\n");
    EXPECT_EQ(_w, -7);
    EXPECT_EQ(_data, nullptr);
}

// Every malformed header or body fails at once and leaves the caller's values untouched.
TEST_F(Ppm_loader_test, malformed_files_fail_fast_without_touching_outputs)
{
    const std::string cases[] = {
        "P6\n# a comment and nothing after it",          // ends inside the comments
        "P6\n# comment\n",                               // same, with its newline
        "P6\n",                                          // no size line
        "P6\n2 1\n",                                     // no maximum line
        "P6\n2\n255\n\x01\x02\x03\x04\x05\x06",          // one number only
        "P6\nx y\n255\n\x01\x02\x03",                    // not numbers
        "P6\n0 1\n255\n",                                // zero width
        "P6\n1 -1\n255\n\x01\x02\x03",                   // negative height
        "P6\n-2 1\n255\n\x01\x02\x03\x04\x05\x06",       // negative width
        "P6\n2147483647 2147483647\n255\n\x01\x02\x03",  // byte count overflows 32 bits
        "P6\n99999999999999999999 1\n255\n\x01\x02\x03", // width out of range
        "P6\n0x10000 0x10000\n255\n\x01\x02\x03",        // huge, and height stops at 'x'
        "P6\n65536 65536\n255\n\x01\x02\x03",            // far beyond the file
        "P6\n2 1\n255\n\xFF\x00\x00\x00\xFF",            // one byte short
    };
    for (const std::string& c : cases) {
        write(c);
        EXPECT_FALSE(load()) << c;
        EXPECT_EQ(_w, -7) << c;
        EXPECT_EQ(_h, -7) << c;
        EXPECT_EQ(_data, nullptr) << c;
    }
}

TEST_F(Ppm_loader_test, long_header_line_is_read_in_pieces)
{
    // A 150-character comment is two pieces; the second does not start with '#', so it is
    // taken as the size line and fails.
    write("P6\n#" + std::string(149, 'c') + "\n1 1\n255\n\x01\x02\x03");
    EXPECT_FALSE(load());
    // A 60-character comment is one piece and the file reads normally.
    write("P6\n#" + std::string(59, 'c') + "\n1 1\n255\n\x01\x02\x03");
    EXPECT_TRUE(load());
    EXPECT_EQ(_data[0], 0x030201);
}
