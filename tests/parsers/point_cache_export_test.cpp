/*
 * Builds small point caches frame by frame, exports them into a scratch folder made afresh for
 * each fixture test, and compares the bytes read back with lists written by hand. Failures are
 * checked through what is printed on standard output, and the constructor's precondition through a
 * death test.
 */
#include "parsers/point_cache_export.hpp"

#include "support/scratch_dir.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

class Point_cache_file_test : public testing::Test
{
protected:
    void SetUp() override
    {
        _dir = _scratch.folder();
        _path = _dir + "/cache.mdd";
    }

    std::vector<unsigned char> read_back() const
    {
        std::ifstream in(_path, std::ios::binary);
        return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
    }

    Scratch_dir _scratch;
    std::string _dir, _path;
};

} // namespace

TEST_F(Point_cache_file_test, no_frame_writes_the_two_counts_only)
{
    Loader::Point_cache_file c(2, 0);
    c.export_mdd(_path);
    EXPECT_EQ(read_back(), (std::vector<unsigned char>{0, 0, 0, 0, 0, 0, 0, 2}));
}

TEST_F(Point_cache_file_test, one_point_two_frames_gives_the_big_endian_layout)
{
    Loader::Point_cache_file c(1, 1); // more frames than the hint is fine
    const float f0[3] = {1.f, 0.f, -2.f};
    const float f1[3] = {0.5f, 1.f, 0.f};
    c.add_frame(f0, 0, 0);
    c.add_frame(f1, 0, 0);
    c.export_mdd(_path);
    // The size follows from the counts: 8 bytes of header, one 4-byte time per frame, then 12
    // bytes per point and frame, so 8 + 2 * 4 + 2 * 12 = 40 bytes. All times come before the first
    // position. Floats are stored high byte first, as in 1.0 = 3F 80 00 00.
    const std::vector<unsigned char> expected = {
        0,    0,    0,    2,    0,    0,    0,    1,                    // F, P
        0x3D, 0xCC, 0xCC, 0xCD, 0x3D, 0xCC, 0xCC, 0xCD,                 // 0.1 twice
        0x3F, 0x80, 0,    0,    0,    0,    0,    0,    0xC0, 0, 0, 0,  // 1, 0, -2
        0x3F, 0,    0,    0,    0x3F, 0x80, 0,    0,    0,    0, 0, 0}; // 0.5, 1, 0
    EXPECT_EQ(read_back(), expected);
}

TEST_F(Point_cache_file_test, add_frame_reads_points_by_offset_and_stride)
{
    Loader::Point_cache_file c(2, 0);
    std::vector<float> a(16);
    for (int i = 0; i < 16; ++i)
        a[i] = float(i);
    // The offset counts points and the stride counts the floats skipped after each xyz. Points are
    // thus 3 + 1 = 4 floats apart, and the first starts at 2 * 4 = 8, which gives 8..10 and 12..14
    // with 11 skipped.
    c.add_frame(a.data(), 2, 1);
    ASSERT_EQ(c._frames.size(), 1u);
    EXPECT_EQ(c._frames[0], (std::vector<float>{8, 9, 10, 12, 13, 14}));
}

TEST_F(Point_cache_file_test, unopenable_path_is_reported_and_writes_nothing)
{
    Loader::Point_cache_file c(1, 0);
    // The folder "missing" is never created, so the file can't be created inside it.
    const std::string bad = _dir + "/missing/cache.mdd";
    testing::internal::CaptureStdout();
    c.export_mdd(bad);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "ERROR: can't create/open " + bad + "\n");
}

TEST_F(Point_cache_file_test, write_failure_after_open_is_reported)
{
    if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
    Loader::Point_cache_file c(1, 0);
    const float p[3] = {1, 2, 3};
    // Opening /dev/full succeeds and only writing to it fails. These frames make 8 + 2000 * 4 +
    // 2000 * 12 = 32008 bytes to write.
    for (int i = 0; i < 2000; ++i)
        c.add_frame(p, 0, 0);
    testing::internal::CaptureStdout();
    c.export_mdd("/dev/full");
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.rfind("ERROR: ", 0), 0u) << out;
}

TEST(Point_cache_file_death, needs_at_least_one_point)
{
    EXPECT_DEATH(Loader::Point_cache_file(0, 1), "nb_points > 0");
}
