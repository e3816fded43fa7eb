#include "qt_gui/frame_rate_stats.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

/// Ten passes whose times add up to total_ms; the text of the tenth.
std::string ten_passes(Frame_rate_stats& s, qint64 total_ms, const QSize* res = nullptr)
{
    for (int i = 0; i < 9; ++i)
        EXPECT_FALSE(s.end_pass(i == 0 ? total_ms : 0, res).has_value()) << "pass " << i + 1;
    std::optional<QString> t = s.end_pass(0, res);
    EXPECT_TRUE(t.has_value());
    return t ? t->toStdString() : std::string();
}

} // namespace

TEST(Frame_rate_stats, tenth_pass_posts_rate_min_max_mean_and_size)
{
    Frame_rate_stats s;
    const QSize res(1075, 745);
    // The first minimum is the first rate; two blanks end the mean when a size follows.
    EXPECT_EQ(ten_passes(s, 100, &res), "100 fps min: 100 max: 100 avg: 100  res:1075x745");
    EXPECT_EQ(ten_passes(s, 50, &res), "200 fps min: 100 max: 200 avg: 150  res:1075x745");
    EXPECT_EQ(ten_passes(s, 300), "33.3333 fps min: 33.3333 max: 200 avg: 111.111 ");
    EXPECT_EQ(s.pass_count(), 0);
}

TEST(Frame_rate_stats, passes_within_one_millisecond_give_an_infinite_rate)
{
    Frame_rate_stats s;
    // No rate is below infinity: the minimum keeps its start value.
    EXPECT_EQ(ten_passes(s, 0), "inf fps min: 100000 max: inf avg: inf ");
}

TEST(Frame_rate_stats, restart_after_twenty_texts_begins_again_from_the_first_rate)
{
    Frame_rate_stats s;
    for (int i = 0; i < 20; ++i)
        ten_passes(s, 5); // 2000 passes per second
    // The 21st text starts new statistics: its minimum is its own rate, above 1000.
    EXPECT_EQ(ten_passes(s, 4), "2500 fps min: 2500 max: 2500 avg: 2500 ");
}
