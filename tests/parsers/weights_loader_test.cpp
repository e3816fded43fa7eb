/*
 * Feeds small text files to the ssd weights loader and checks both the bone-to-weight map of each
 * vertex and the exact text printed. The fixture's load() writes a file, runs the loader with
 * stdout and stderr captured, and keeps the path and both outputs for the checks that follow. Line
 * n of a file fills map n - 1. The cases cover the comma form, line endings, odd sums, malformed
 * text and a file that cannot be opened.
 */
#include "parsers/weights_loader.hpp"

#include "support/scratch_dir.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Weights = std::vector<std::map<int, float>>;

class Weights_loader_test : public testing::Test
{
protected:
    void SetUp() override { _dir = _scratch.folder(); }

    /// Writes `text` to a file of the given name and loads it for nb_vert vertices.
    Weights load(const std::string& name, const std::string& text, int nb_vert)
    {
        _path = _dir + "/" + name;
        // The temporary stream dies at the end of this statement, which flushes and closes the
        // file before the loader opens it. Binary mode keeps "\r\n" as written, and opening
        // truncates, so a test may reuse a name.
        std::ofstream(_path, std::ios::binary) << text;
        Weights w;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        Loader::Weights_loader::load(_path.c_str(), nb_vert, w);
        _err = testing::internal::GetCapturedStderr();
        _out = testing::internal::GetCapturedStdout();
        return w;
    }

    std::string warning(int line) const
    {
        return "WARNING: imported ssd weights does not sum to one (line " + std::to_string(line) +
               ")\n";
    }
    // Uses the path of the latest load(), so call it only after one.
    std::string success() const { return "file \"" + _path + "\" loaded successfully\n"; }

    Scratch_dir _scratch;
    std::string _dir, _path, _out, _err;
};

} // namespace

TEST_F(Weights_loader_test, two_line_text_file_warns_once_and_reports_success)
{
    const Weights w = load("w.txt", "3 0.25 7 0.75\n3 0.7 7 0.7\n", 2);
    ASSERT_EQ(w.size(), 2u);
    EXPECT_EQ(w[0], (std::map<int, float>{{3, 0.25f}, {7, 0.75f}}));
    // The comparison is exact: 0.7 in the text has to become the same float as 0.7f. The sum of
    // 1.4 only warns; the weights are kept unscaled.
    EXPECT_EQ(w[1], (std::map<int, float>{{3, 0.7f}, {7, 0.7f}}));
    EXPECT_EQ(_err, warning(2));
    EXPECT_EQ(_out, success());
}

// The sum runs over the pairs read, not over the finished map: 0.5 + 0.7 = 1.2 warns, though the
// stored 0.7 alone would not.
TEST_F(Weights_loader_test, bone_named_twice_keeps_the_later_weight_and_sums_both)
{
    const Weights w = load("w.txt", "3 0.5 3 0.7\n", 1);
    EXPECT_EQ(w[0], (std::map<int, float>{{3, 0.7f}}));
    EXPECT_EQ(_err, warning(1));
}

TEST_F(Weights_loader_test, csv_forms)
{
    struct Case
    {
        const char* text;
        std::map<int, float> expected;
    };
    const Case cases[] = {
        {"1,0.5, 2,0.5\n", {{1, 0.5f}, {2, 0.5f}}},
        {"1,0.5,2,0.5\n", {{1, 0.5f}}}, // the next pair is skipped with the separator
        {"1,0.5, 2,0.5,\n", {{1, 0.5f}, {2, 0.5f}}},
        {"1,0.5, 2,0.5\r\n", {{1, 0.5f}, {2, 0.5f}}},
    };
    for (const Case& c : cases) {
        const Weights w = load("w.csv", c.text, 1);
        ASSERT_EQ(w.size(), 1u);
        EXPECT_EQ(w[0], c.expected) << c.text;
        // The second case keeps a sum of just 0.5 and still prints nothing: a sum short of one is
        // accepted.
        EXPECT_EQ(_err, "") << c.text;
    }
}

TEST_F(Weights_loader_test, csv_form_needs_the_exact_lower_case_extension)
{
    // Not comma-separated: "1,0.5" reads bone 1 then fails on ",0.5", ending the line.
    for (const char* name : {"w.CSV", "wcsv", "csv"}) {
        const Weights w = load(name, "1,0.5, 2,0.5\n", 1);
        EXPECT_TRUE(w[0].empty()) << name;
    }
}

TEST_F(Weights_loader_test, crlf_and_trailing_blanks_read_like_clean_lines)
{
    const std::map<int, float> expected{{3, 0.25f}, {7, 0.75f}};
    for (const char* text : {"3 0.25 7 0.75\r\n3 0.25 7 0.75\r\n",
                             "3 0.25 7 0.75 \n3 0.25 7 0.75  \n", "3 0.25 7 0.75\n3 0.25 7 0.75"}) {
        const Weights w = load("w.txt", text, 2);
        ASSERT_EQ(w.size(), 2u);
        EXPECT_EQ(w[0], expected) << text;
        EXPECT_EQ(w[1], expected) << text;
        EXPECT_EQ(_err, "") << text;
    }
}

TEST_F(Weights_loader_test, trailing_blank_after_a_half_sum_stores_the_pair_once)
{
    // Storing the last pair again would give a sum of 1.5 and a false warning.
    const Weights w = load("w.txt", "2 0.75 \n", 1);
    EXPECT_EQ(w[0], (std::map<int, float>{{2, 0.75f}}));
    EXPECT_EQ(_err, "");
}

TEST_F(Weights_loader_test, fewer_lines_give_empty_maps_more_lines_stay_unread)
{
    Weights w = load("w.txt", "1 1\n2 1\n", 4);
    ASSERT_EQ(w.size(), 4u);
    EXPECT_EQ(w[1], (std::map<int, float>{{2, 1.f}}));
    EXPECT_TRUE(w[2].empty()); // never a copy of the last line
    EXPECT_TRUE(w[3].empty());
    w = load("w.txt", "1 1\n2 1\n3 5\n", 2);
    EXPECT_EQ(w.size(), 2u);
    // The third line would have summed to 5 and warned, so the silence shows that reading stops
    // after nb_vert lines.
    EXPECT_EQ(_err, "");
    w = load("w.txt", "", 0);
    EXPECT_TRUE(w.empty());
    EXPECT_EQ(_out, success());
}

TEST_F(Weights_loader_test, sums_inside_the_tolerance_do_not_warn)
{
    const Weights w = load("w.txt", "1 0.5\n1 -0.00005\n1 1.00005\n1 -0.5\n\n1 0\n", 6);
    EXPECT_EQ(_err, warning(4));
    EXPECT_TRUE(w[4].empty());
    EXPECT_EQ(w[5], (std::map<int, float>{{1, 0.f}}));
}

TEST_F(Weights_loader_test, malformed_lines_end_without_looping_and_keep_complete_pairs)
{
    struct Case
    {
        const char* text;
        std::map<int, float> expected;
    };
    const Case cases[] = {
        {"abc\n", {}},
        {"1 0.5 x 0.5\n", {{1, 0.5f}}},
        {"1 0.5 2\n", {{1, 0.5f}}}, // ends inside a pair: the half pair is dropped
        {"1 0.5 2 nan\n", {{1, 0.5f}}},
        {"1 1e999\n", {}}, // out of range
        // The skip after a pair stops only after a blank: "\t2 " goes, then "0.5" reads as
        // bone 0 with weight .5.
        {"1 0.5\t2 0.5\n", {{1, 0.5f}, {0, 0.5f}}},
        {"\r\n", {}},
        {"99999999999 0.5\n", {}},
    };
    for (const Case& c : cases) {
        // The good line added after each case shows that a bad line spoils only its own vertex:
        // reading resumes with bone 4 on the next line.
        const Weights w = load("w.txt", std::string(c.text) + "4 1\n", 2);
        ASSERT_EQ(w.size(), 2u);
        EXPECT_EQ(w[0], c.expected) << c.text;
        EXPECT_EQ(w[1], (std::map<int, float>{{4, 1.f}})) << c.text;
        EXPECT_EQ(_out, success()) << c.text;
    }
}

TEST_F(Weights_loader_test, open_failure_is_reported_and_returns_at_once)
{
    // load() would create the file, so this test calls the loader itself. The vector has to stay
    // empty instead of growing to 3 maps.
    const std::string missing = _dir + "/none.txt";
    Weights w;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    Loader::Weights_loader::load(missing.c_str(), 3, w);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error opening file: " + missing + "\n");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(w.empty());
}
