#include "qt_gui/frame_rate_stats.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const qint64 g_ms = 1000000; // nanoseconds

/// Ten passes whose times add up to total_ns; the text of the tenth, or "" when it posts none.
std::string ten_passes(Frame_rate_stats& s, qint64 total_ns, const QSize* res = nullptr)
{
    for (int i = 0; i < 9; ++i)
        EXPECT_FALSE(s.end_pass(i == 0 ? total_ns : 0, res).has_value()) << "pass " << i + 1;
    std::optional<QString> t = s.end_pass(0, res);
    EXPECT_EQ(s.pass_count(), 0);
    return t ? t->toStdString() : std::string();
}

} // namespace

TEST(Frame_rate_stats, tenth_pass_posts_rate_min_max_mean_and_size)
{
    Frame_rate_stats s;
    const QSize res(1075, 745);
    // The first minimum is the first rate; two blanks end the mean when a size follows.
    EXPECT_EQ(ten_passes(s, 100 * g_ms, &res), "100 fps min: 100 max: 100 avg: 100  res:1075x745");
    EXPECT_EQ(ten_passes(s, 50 * g_ms, &res), "200 fps min: 100 max: 200 avg: 150  res:1075x745");
    EXPECT_EQ(ten_passes(s, 300 * g_ms), "33.3333 fps min: 33.3333 max: 200 avg: 111.111 ");
}

TEST(Frame_rate_stats, passes_shorter_than_a_millisecond_are_timed_to_the_nanosecond)
{
    // Each pass alone is far below a millisecond; so are the ten together.
    struct Case
    {
        qint64 total_ns;
        const char* text;
    };
    const std::vector<Case> cases = {
        {999999, "10000 fps min: 10000 max: 10000 avg: 10000 "},
        {250000, "40000 fps min: 10000 max: 40000 avg: 25000 "},
        {1500 * 1000 + 1, "6666.66 fps min: 6666.66 max: 40000 avg: 18888.9 "},
    };
    Frame_rate_stats s;
    for (const Case& c : cases)
        EXPECT_EQ(ten_passes(s, c.total_ns), c.text) << c.total_ns;
}

TEST(Frame_rate_stats, a_rate_that_cannot_be_computed_is_neither_shown_nor_kept)
{
    Frame_rate_stats s;
    EXPECT_EQ(ten_passes(s, 40 * g_ms), "250 fps min: 250 max: 250 avg: 250 ");
    // Ten passes the clock saw no time in: no text, and nothing of them in the figures.
    EXPECT_EQ(ten_passes(s, 0), "");
    EXPECT_EQ(ten_passes(s, 20 * g_ms), "500 fps min: 250 max: 500 avg: 375 ");
    // Nor do they count towards the restart after twenty texts.
    for (int i = 0; i < 17; ++i)
        ten_passes(s, 40 * g_ms);
    EXPECT_EQ(ten_passes(s, 0), "");
    EXPECT_NE(ten_passes(s, 40 * g_ms).find("max: 500"), std::string::npos);
    EXPECT_EQ(ten_passes(s, 80 * g_ms), "125 fps min: 125 max: 125 avg: 125 ");
}

TEST(Frame_rate_stats, restart_after_twenty_texts_begins_again_from_the_first_rate)
{
    Frame_rate_stats s;
    for (int i = 0; i < 20; ++i)
        ten_passes(s, 5 * g_ms); // 2000 passes per second
    // The 21st text starts new statistics: its minimum is its own rate, above 1000.
    EXPECT_EQ(ten_passes(s, 4 * g_ms), "2500 fps min: 2500 max: 2500 avg: 2500 ");
}
