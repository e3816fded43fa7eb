/*
 * Holds two counters of OBJ text lines against each other, one working a block at a time and one a
 * byte at a time. A table of short texts fixes the expected numbers for both. Random texts need no
 * expected numbers, since there the two only have to agree.
 */
#include "parsers/obj_line_counts.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>

using Loader::count_obj_lines;
using Loader::count_obj_lines_by_byte;
using Loader::Obj_line_counts;

namespace {

// Counts the whole of s, so the end of the range and the end of the text are one pointer here; the
// random test passes them apart.
Obj_line_counts count(const std::string& s)
{
    return count_obj_lines(s.data(), s.data() + s.size(), s.data() + s.size());
}

} // namespace

TEST(Obj_line_counts, lines_by_their_first_letters)
{
    struct Case
    {
        const char* what;
        std::string text;
        // faces counts triangles, not lines: a face of n corners adds n - 2, and one with fewer
        // than three adds nothing. In the second case 5, 4 and 2 corners give 3 + 2 + 0 = 5.
        Obj_line_counts expected; // v, vt, vn, faces
    };
    const Case cases[] = {
        {"one of each", "v 1 2 3\nvt 0 0\nvn 0 0 1\nf 1/1/1 2/2/2 3/3/3\n", {1, 1, 1, 1}},
        {"corners past the second", "f 1 2 3 4 5\nfo 1 2 3 4\nf 1 2\n", {0, 0, 0, 5}},
        {"tabs, blanks and carriage returns",
         "f\t1  2 \t 3   \r\nv\t0 0 0\r\nvt\t0 0\n",
         {1, 1, 0, 1}},
        {"no final line end", "v 1 2 3\nf 1 2 3 4", {1, 0, 0, 2}},
        {"keywords that only look alike",
         "vp 1 2\nfoo 1 2 3 4\nvtx 1\nvn\nf\n# f 1 2 3\n",
         {0, 0, 0, 0}},
        {"statements not at a line start are not seen", " v 1 2 3\n\tf 1 2 3\n", {0, 0, 0, 0}},
        {"long face line over many blocks",
         "f" + std::string(40, ' ') + "1 2 3 4 5 6 7 8 9 10 11 12 13\n",
         {0, 0, 0, 11}},
        {"empty", "", {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Obj_line_counts got = count(c.text);
        EXPECT_EQ(got.v, c.expected.v);
        EXPECT_EQ(got.vt, c.expected.vt);
        EXPECT_EQ(got.vn, c.expected.vn);
        EXPECT_EQ(got.faces, c.expected.faces);
        const Obj_line_counts by_byte = count_obj_lines_by_byte(
            c.text.data(), c.text.data() + c.text.size(), c.text.data() + c.text.size());
        EXPECT_TRUE(by_byte == got);
    }
}

// Any text cut anywhere: the counts a block at a time are those a byte at a time.
TEST(Obj_line_counts, blocks_count_as_bytes_do)
{
    const char* const pieces[] = {"v",  "vt", "vn", "f",     "fo", " ", "\t", "\r",
                                  "\n", "1",  "22", "3/4/5", "#",  "x", "\0"};
    std::mt19937 rng(7);
    for (int round = 0; round < 2000; ++round) {
        std::string s;
        const int n = int(rng() % 200);
        for (int i = 0; i < n; ++i) {
            const std::size_t k = rng() % 15;
            // Piece 14 is a single NUL byte. length() stops at the first NUL and would give 0, so
            // its length is passed by hand.
            s.append(pieces[k], k == 14 ? 1 : std::char_traits<char>::length(pieces[k]));
        }
        const char* const end = s.data() + s.size();
        // Ranges that start at a line start and end anywhere.
        std::size_t begin = s.empty() ? 0 : rng() % s.size();
        while (begin > 0 && s[begin - 1] != '\n')
            --begin;
        // The + 1 lets the range reach the end of s. The guard avoids a division by zero when s is
        // empty.
        const std::size_t range_end =
            begin + (s.size() > begin ? rng() % (s.size() - begin + 1) : 0);
        const Obj_line_counts a = count_obj_lines(s.data() + begin, s.data() + range_end, end);
        const Obj_line_counts b =
            count_obj_lines_by_byte(s.data() + begin, s.data() + range_end, end);
        ASSERT_TRUE(a == b) << "round " << round << ": " << a.v << ' ' << a.vt << ' ' << a.vn << ' '
                            << a.faces << " against " << b.v << ' ' << b.vt << ' ' << b.vn << ' '
                            << b.faces;
    }
}
