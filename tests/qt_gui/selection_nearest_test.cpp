/*
 * Checks how candidates offered one at a time compete to be the point nearest to the cursor. The
 * nearest visible one is remembered at any distance, but the count becomes 1 only when it lies
 * within the radius, so id and count are checked separately.
 */
#include "qt_gui/selection_nearest.hpp"

#include <gtest/gtest.h>

namespace {

// The z is the reference depth: with the tolerance of 0.001, a candidate at 0.5009 still passes
// and one at 0.502 is hidden.
const Vec3_cu g_cursor(100.f, 50.f, 0.5f);

} // namespace

TEST(Selection_nearest, starts_and_resets_empty)
{
    Selection_nearest<int> s;
    EXPECT_EQ(s._type, 0);
    EXPECT_EQ(s._radius, 7.f);
    EXPECT_EQ(s._z_eps, 0.001f);
    EXPECT_GE(s._selected.capacity(), 255u);
    EXPECT_EQ(s.nb_selected(), 0);
    // The address of the nearest slot, which holds a value even before any candidate.
    ASSERT_EQ(s.get_selected_points(), &s._nearest);
    EXPECT_EQ(*s.get_selected_points(), 0);

    // One pixel away, well inside the radius, so that the reset has a count to clear.
    s.test(4, Vec3_cu(101.f, 50.f, 0.5f), g_cursor);
    EXPECT_EQ(s.nb_selected(), 1);
    s.reset();
    EXPECT_EQ(s.nb_selected(), 0);
}

TEST(Selection_nearest, keeps_the_first_strictly_nearest_visible_candidate)
{
    struct Offer
    {
        int id;
        // dx and dy are offsets from the cursor in pixels, while z is an absolute depth.
        float dx, dy, z;
    };
    struct Case
    {
        const char* what;
        std::vector<Offer> offers;
        int nearest;
        int count;
    };
    // In the first case the distances are 5, 3 and about 5.7, so the second offer wins and the
    // third does not displace it.
    const Case cases[] = {
        {"nearer wins", {{1, 5.f, 0.f, 0.5f}, {2, 0.f, 3.f, 0.5f}, {3, 4.f, 4.f, 0.5f}}, 2, 1},
        {"equal distances: the first stays", {{1, 3.f, 0.f, 0.5f}, {2, 0.f, -3.f, 0.5f}}, 1, 1},
        {"exactly 7 pixels: remembered, not counted", {{5, 7.f, 0.f, 0.5f}}, 5, 0},
        {"6.9 pixels: counted", {{5, 0.f, 6.9f, 0.5f}}, 5, 1},
        {"far away: remembered, not counted", {{6, 300.f, 0.f, 0.5f}}, 6, 0},
        {"depth within the tolerance", {{7, 1.f, 0.f, 0.5009f}}, 7, 1},
        {"behind the reference depth", {{7, 1.f, 0.f, 0.502f}, {8, 5.f, 0.f, 0.4f}}, 8, 1},
    };
    for (const Case& c : cases) {
        Selection_nearest<int> s;
        for (const Offer& o : c.offers)
            s.test(o.id, Vec3_cu(g_cursor.x + o.dx, g_cursor.y + o.dy, o.z), g_cursor);
        EXPECT_EQ(*s.get_selected_points(), c.nearest) << c.what;
        EXPECT_EQ(s.nb_selected(), c.count) << c.what;
    }
}
