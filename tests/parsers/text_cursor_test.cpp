#include "parsers/text_cursor.hpp"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

struct Float_case
{
    const char* text;
    bool ok;
    float value;
    int consumed;
};

// Accepted like formatted stream input: sign, digits, fraction, exponent; not nan, inf, hex.
const Float_case g_float_cases[] = {
    {"1.5", true, 1.5f, 3},   {"+2", true, 2.f, 2},         {"-2.5e1x", true, -25.f, 6},
    {".5", true, 0.5f, 2},    {"5.", true, 5.f, 2},         {"-.5", true, -0.5f, 3},
    {"1e-50", true, 0.f, 5},  {"0x10", true, 0.f, 1},       {"1,5", true, 1.f, 1},
    {"nan", false, 0.f, 0},   {"inf", false, 0.f, 0},       {"-inf", false, 0.f, 0},
    {"1e400", false, 0.f, 0}, {"-1e39", false, 0.f, 0},     {"+-1", false, 0.f, 0},
    {"-", false, 0.f, 0},     {".", false, 0.f, 0},         {"", false, 0.f, 0},
    {"e5", false, 0.f, 0},    {"3.4e38", true, 3.4e38f, 6},
};

TEST(Text_cursor, parse_float)
{
    for (const Float_case& c : g_float_cases) {
        std::string s = c.text;
        const char* p = s.data();
        float v = -7.f;
        EXPECT_EQ(Loader::parse_float(p, s.data() + s.size(), v), c.ok) << c.text;
        EXPECT_EQ(int(p - s.data()), c.consumed) << c.text;
        if (c.ok)
            EXPECT_EQ(v, c.value) << c.text;
        else
            EXPECT_EQ(v, -7.f) << c.text;
    }
}

TEST(Text_cursor, parse_int)
{
    const struct
    {
        const char* text;
        bool ok;
        int value;
    } cases[] = {{"12", true, 12},
                 {"-3/", true, -3},
                 {"+4", true, 4},
                 {"2147483647", true, 2147483647},
                 {"-2147483648", true, -2147483647 - 1},
                 {"2147483648", false, 0},
                 {"-2147483649", false, 0},
                 {"x", false, 0},
                 {"-", false, 0},
                 {"", false, 0},
                 {"1.5", true, 1}};
    for (const auto& c : cases) {
        std::string s = c.text;
        const char* p = s.data();
        int v = 0;
        EXPECT_EQ(Loader::parse_int(p, s.data() + s.size(), v), c.ok) << c.text;
        if (c.ok) EXPECT_EQ(v, c.value) << c.text;
    }
}

TEST(Text_cursor, parse_int_shortcut_matches_the_digit_by_digit_reading)
{
    // Short numbers with room after them take the shortcut; every length from 0 to 12 digits,
    // leading zeros, signs and what may follow a number in a file, with the number ending
    // right at the end of the text or well before it.
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> digit(0, 9), len(0, 12), zeros(0, 3), sign(0, 3),
        follow(0, 7), room(0, 10);
    const char* const after[] = {" ", "/", "\n", "x", ".5", "-", "\r\n", ""};
    for (int i = 0; i < 100000; ++i) {
        std::string s = sign(rng) == 0 ? "-" : sign(rng) == 0 ? "+" : "";
        s.append(std::size_t(zeros(rng) == 0 ? zeros(rng) + 1 : 0), '0');
        for (int k = len(rng); k > 0; --k)
            s += char('0' + digit(rng));
        s += after[follow(rng)];
        s.append(std::size_t(room(rng)), ' ');
        // A buffer of exactly the text's size, so that the sanitizer sees any read past it.
        const std::vector<char> text(s.begin(), s.end());
        const char* end = text.data() + text.size();
        const char *p_fast = text.data(), *p_byte = text.data();
        int v_fast = -7, v_byte = -7;
        const bool ok_fast = Loader::parse_int(p_fast, end, v_fast);
        const bool ok_byte = Loader::parse_int_by_byte(p_byte, end, v_byte);
        ASSERT_EQ(ok_fast, ok_byte) << '"' << s << '"';
        ASSERT_EQ(p_fast, p_byte) << '"' << s << '"';
        ASSERT_EQ(v_fast, v_byte) << '"' << s << '"';
    }
}

TEST(Text_cursor, numbers_on_line_stop_at_line_end)
{
    std::string s = "1 2\n3";
    Loader::Text_cursor in(s);
    float a, b, c;
    EXPECT_TRUE(in.float_on_line(a));
    EXPECT_TRUE(in.float_on_line(b));
    EXPECT_FALSE(in.float_on_line(c));
    EXPECT_TRUE(in.next_float(c));
    EXPECT_EQ(c, 3.f);
    EXPECT_TRUE(in.at_end());
    EXPECT_FALSE(in.next_float(c));
}

TEST(Text_cursor, words)
{
    std::string s = "  ab\tcd \r\n\n ef";
    Loader::Text_cursor in(s);
    EXPECT_EQ(in.word(), "ab");
    EXPECT_EQ(in.word_on_line(), "cd");
    EXPECT_EQ(in.word_on_line(), "");
    EXPECT_EQ(in.rest_of_line(), "");
    EXPECT_EQ(in.word(), "ef");
    EXPECT_EQ(in.word(), "");
}

} // namespace

namespace {

// The short-decimal shortcut must give the correctly rounded float, as from_chars does.
TEST(Text_cursor, parse_float_matches_from_chars)
{
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> digit(0, 9), len(1, 12), point(0, 13), sign(0, 2);
    for (int i = 0; i < 200000; ++i) {
        std::string s = sign(rng) == 0 ? "-" : "";
        int n = len(rng), dot = point(rng);
        for (int k = 0; k < n; ++k) {
            if (k == dot) s += '.';
            s += char('0' + digit(rng));
        }
        float expected = 0.f;
        std::from_chars(s.data(), s.data() + s.size(), expected);
        const char* p = s.data();
        float got = -1.f;
        ASSERT_TRUE(Loader::parse_float(p, s.data() + s.size(), got)) << s;
        ASSERT_EQ(p, s.data() + s.size()) << s;
        ASSERT_EQ(got, expected) << s;
        ASSERT_EQ(std::signbit(got), std::signbit(expected)) << s;
    }
}

// Numbers with room after them take the eight-bytes-at-a-time reading: the same float and the
// same end as from_chars, whatever follows.
TEST(Text_cursor, parse_float_with_room_after_matches_from_chars)
{
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> digit(0, 9), len(0, 11), point(0, 12), sign(0, 3),
        follow(0, 9), room(0, 9);
    const char* const after[] = {" ", "\n", "/", "x", "e", "e5", ".", ".5", "-1", "\r\n"};
    for (int i = 0; i < 200000; ++i) {
        std::string s = sign(rng) == 0 ? "-" : sign(rng) == 0 ? "+" : "";
        const int n = len(rng), dot = point(rng);
        for (int k = 0; k < n; ++k) {
            if (k == dot) s += '.';
            s += char('0' + digit(rng));
        }
        if (dot == n) s += '.';
        s += after[follow(rng)];
        s.append(std::size_t(room(rng)), ' ');
        // A buffer of exactly the text's size, so that the sanitizer sees any read past it.
        const std::vector<char> text(s.begin(), s.end());
        const char* begin = text.data();
        const char* end = begin + text.size();
        // What formatted input reads: from_chars, which takes no plus sign.
        const char* num = begin + (s[0] == '+');
        float expected = 0.f;
        const auto res = std::from_chars(num, end, expected);
        const bool readable = res.ec == std::errc() && !(s[0] == '+' && s[1] == '-');
        const char* p = begin;
        float got = -1.f;
        ASSERT_EQ(Loader::parse_float(p, end, got), readable) << '"' << s << '"';
        if (!readable) continue;
        ASSERT_EQ(p, res.ptr) << '"' << s << '"';
        ASSERT_EQ(got, expected) << '"' << s << '"';
        ASSERT_EQ(std::signbit(got), std::signbit(expected)) << '"' << s << '"';
    }
}

} // namespace
