/*
 * Checks the search for a box around a level of an implicit function, using simple analytic fields
 * in place of a real fit so that the right answers can be worked out by hand. Field offers the
 * node centres, eval and grad that the tested functions read. The tests build up from the
 * bisection along a ray, through pushing a point to a level, to the complete box, including
 * degenerate centres and a rotated frame.
 */
#include "hrbf/hrbf_obbox.hpp"

#include <cmath>
#include <functional>

#include <gtest/gtest.h>

namespace {

using V3 = Eigen::Matrix<float, 3, 1>;

// A stand-in fit: any value and gradient functions over given node centres.
struct Field
{
    // One column per centre. It starts with no columns, so a field whose set_centres is never
    // called has no nodes.
    Eigen::Matrix<float, 3, Eigen::Dynamic> _node_centers;
    std::function<float(const V3&)> f;
    std::function<V3(const V3&)> g;
    // Counts calls to eval only; grad and direct calls to f leave it alone. It is mutable because
    // eval is const, as the tested functions take the field by const reference.
    mutable int evals = 0;

    float eval(const V3& x) const
    {
        ++evals;
        return f(x);
    }
    V3 grad(const V3& x) const { return g(x); }

    void set_centres(const std::vector<Point_cu>& pts)
    {
        _node_centers.resize(3, Eigen::Index(pts.size()));
        for (size_t i = 0; i < pts.size(); ++i)
            _node_centers.col(Eigen::Index(i)) = V3(pts[i].x, pts[i].y, pts[i].z);
    }
};

// |x|^2 - 1: zero level the unit sphere, level 0.5 the sphere of radius sqrt(1.5).
Field sphere_field(const std::vector<Point_cu>& centres)
{
    Field s;
    s.f = [](const V3& x) { return x.squaredNorm() - 1.f; };
    s.g = [](const V3& x) { return V3(2.f * x); };
    s.set_centres(centres);
    return s;
}

// The value is the x coordinate itself, so along a unit ray from the origin in x the parameter
// where a level is met equals that level.
Field linear_x_field()
{
    Field s;
    s.f = [](const V3& x) { return x(0); };
    s.g = [](const V3&) { return V3(1.f, 0.f, 0.f); };
    return s;
}

Field constant_field(float c)
{
    Field s;
    s.f = [c](const V3&) { return c; };
    s.g = [](const V3&) { return V3(0.f, 0.f, 0.f); };
    return s;
}

// The bounds are inclusive and tol widens the box on every side; 0 demands strict containment up
// to equality.
bool contains(const BBox_cu& b, const Point_cu& p, float tol)
{
    return p.x >= b.pmin.x - tol && p.x <= b.pmax.x + tol && p.y >= b.pmin.y - tol &&
           p.y <= b.pmax.y + tol && p.z >= b.pmin.z - tol && p.z <= b.pmax.z + tol;
}

} // namespace

TEST(Hrbf_obbox, get_samp_list_copies_centres_in_order)
{
    const std::vector<Point_cu> pts = {Point_cu(1, 2, 3), Point_cu(-4, 5, 6)};
    const Field s = sphere_field(pts);
    // The list starts with seven entries, so the copy has to replace the old content and shrink
    // the list, not append to it.
    std::vector<Point_cu> out(7);
    get_samp_list(s, out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0], pts[0]);
    EXPECT_EQ(out[1], pts[1]);
}

TEST(Hrbf_obbox, dichotomic_search_bounds)
{
    const Field lin = linear_x_field();
    const Ray_cu ray(Point_cu(0, 0, 0), Vec3_cu(1, 0, 0));
    struct Case
    {
        float t0, t1, iso;
    };
    // Increasing and decreasing intervals, a level outside the interval, an empty interval.
    const Case cases[] = {{0.f, 1.f, 0.3f}, {1.f, 0.f, 0.3f}, {-2.f, 3.f, 2.9f},
                          {0.f, 1.f, 5.f},  {0.f, 1.f, -5.f}, {0.f, 0.f, 0.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.t0 << " " << c.t1 << " " << c.iso);
        // Whatever the level, the result must stay between the two ends, whichever is larger.
        // Accuracy is checked only for a level strictly inside, because a level such as 5 on [0,
        // 1] has no crossing to find.
        const float t = dichotomic_search(ray, c.t0, c.t1, c.iso, lin, 0.01f);
        EXPECT_GE(t, std::min(c.t0, c.t1));
        EXPECT_LE(t, std::max(c.t0, c.t1));
        if (c.iso > std::min(c.t0, c.t1) && c.iso < std::max(c.t0, c.t1))
            EXPECT_NEAR(t, c.iso, 0.01f);
    }
    EXPECT_EQ(dichotomic_search(ray, 0.f, 0.f, 0.5f, lin, 0.01f), 0.f);
}

TEST(Hrbf_obbox, dichotomic_search_equal_ends_take_t1_as_high)
{
    // Constant below the level: every midpoint is "low", so the search walks towards t1.
    const Field flat = constant_field(0.f);
    const Ray_cu ray(Point_cu(0, 0, 0), Vec3_cu(1, 0, 0));
    // No value comes within 0.01 of the level, so the search uses up its halvings. After 15 of
    // them the interval left is 2^-15, about 3e-5, wide, hence a result just below 1.
    const float t = dichotomic_search(ray, 0.f, 1.f, 1.f, flat, 0.01f);
    EXPECT_GT(t, 0.99f);
    EXPECT_LE(t, 1.f);
    EXPECT_EQ(flat.evals, 2 + 15); // both ends, then all 15 halvings
}

TEST(Hrbf_obbox, push_point_reaches_level_along_gradient)
{
    const Field s = sphere_field({});
    // The start value is 0.04 + 0.01 - 1 = -0.95, so the point has to climb to radius sqrt(1.5),
    // about 1.22, where the field is 0.5.
    const Point_cu q = push_point(Point_cu(0.2f, 0.1f, 0.f), s, 0.5f, 2.f, false, Vec3_cu());
    EXPECT_NEAR(s.f(Hrbf_obbox::to_eigen(q)), 0.5f, 0.02f);
    // Uphill along the gradient: the direction from the origin is kept.
    EXPECT_NEAR(q.y / q.x, 0.5f, 1e-3f);
}

TEST(Hrbf_obbox, push_point_along_imposed_direction)
{
    const Field s = sphere_field({});
    // The imposed direction has length 3, so it cannot be taken as a unit vector. Only z may
    // change: 0.25 + z^2 - 1 = 0.5 puts the end near z = 1.118.
    const Point_cu q =
        push_point(Point_cu(0.5f, 0.f, 0.f), s, 0.5f, 2.f, true, Vec3_cu(0.f, 0.f, 3.f));
    EXPECT_NEAR(s.f(Hrbf_obbox::to_eigen(q)), 0.5f, 0.02f);
    EXPECT_FLOAT_EQ(q.x, 0.5f);
    EXPECT_FLOAT_EQ(q.y, 0.f);
    EXPECT_GT(q.z, 0.f);
}

TEST(Hrbf_obbox, push_point_zero_direction_follows_gradient)
{
    const Field s = sphere_field({});
    const Point_cu start(0.f, 0.3f, 0.f);
    // A zero vector gives no direction to normalise, so asking for it must have exactly the effect
    // of passing false.
    const Point_cu a = push_point(start, s, 0.5f, 2.f, true, Vec3_cu(0, 0, 0));
    const Point_cu b = push_point(start, s, 0.5f, 2.f, false, Vec3_cu(0, 0, 0));
    EXPECT_EQ(a, b);
    EXPECT_NEAR(a.x, 0.f, 1e-6f);
    EXPECT_GT(a.y, 1.f);
}

TEST(Hrbf_obbox, push_point_above_level_stays)
{
    const Field s = sphere_field({});
    const Point_cu start(2.f, 0.f, 0.f); // f = 3 > 0.5, step 0.4 * 2.5 / 4 within the bound
    EXPECT_EQ(push_point(start, s, 0.5f, 2.f, true, Vec3_cu(1, 0, 0)), start);
}

TEST(Hrbf_obbox, push_point_on_flat_region_nudges_along_x)
{
    const Field flat = constant_field(0.f);
    const float len = 3.f;
    // A zero gradient gives no direction, and the level is never reached. The expected shift is 20
    // nudges of 1e-5 * len, which is 6e-4 for len 3.
    const Point_cu q = push_point(Point_cu(1, 2, 3), flat, 0.5f, len, false, Vec3_cu());
    EXPECT_NEAR(q.x, 1.f + 20.f * 1e-5f * len, 1e-6f);
    EXPECT_EQ(q.y, 2.f);
    EXPECT_EQ(q.z, 3.f);
}

TEST(Hrbf_obbox, no_nodes_give_the_empty_box)
{
    const Field s = sphere_field({});
    const OBBox_cu b = compute_obbox(s, 0.5f, Transfo::identity());
    EXPECT_TRUE(b._bb.is_empty());
    // The empty box is inverted, minimum above maximum. The evaluation count below shows that the
    // field is not sampled at all when there are no nodes.
    EXPECT_EQ(b._bb.pmin.x, FLT_MAX);
    EXPECT_EQ(b._bb.pmax.x, -FLT_MAX);
    EXPECT_EQ(s.evals, 0);
}

TEST(Hrbf_obbox, sphere_box_encloses_level_and_centres)
{
    // The centres lie on the zero level and none has a positive z, yet the box must reach 1.22 on
    // all six sides, so it cannot come from the centres alone.
    const std::vector<Point_cu> centres = {Point_cu(1, 0, 0), Point_cu(0, 1, 0), Point_cu(0, 0, -1),
                                           Point_cu(-0.6f, -0.8f, 0)};
    const Field s = sphere_field(centres);
    const BBox_cu b = compute_obbox(s, 0.5f, Transfo::identity())._bb;
    const float r = std::sqrt(1.5f);
    for (int a = 0; a < 3; ++a) {
        EXPECT_NEAR(b.pmin[a], -r, 0.02f) << a;
        EXPECT_NEAR(b.pmax[a], r, 0.02f) << a;
    }
    for (const Point_cu& c : centres)
        EXPECT_TRUE(contains(b, c, 0.f));
}

TEST(Hrbf_obbox, collinear_centres_still_enclose_the_level)
{
    // All centres on one axis-parallel line: the first box is flat in y and z.
    const Field s = sphere_field({Point_cu(-1, 0, 0), Point_cu(1, 0, 0)});
    const BBox_cu b = compute_obbox(s, 0.5f, Transfo::identity())._bb;
    const float r = std::sqrt(1.5f);
    for (int a = 0; a < 3; ++a) {
        // A zero extent used as a divisor would show here as infinity or NaN.
        EXPECT_TRUE(std::isfinite(b.pmin[a]) && std::isfinite(b.pmax[a])) << a;
        EXPECT_NEAR(b.pmin[a], -r, 0.05f) << a;
        EXPECT_NEAR(b.pmax[a], r, 0.05f) << a;
    }
}

TEST(Hrbf_obbox, box_in_a_rotated_frame)
{
    const Field s = sphere_field({Point_cu(1, 0, 0), Point_cu(0, 1, 0), Point_cu(0, 0, 1)});
    // Turning about (0.5, 0, 0) rather than the origin also displaces the sphere's centre within
    // the frame, so a box that ignored the translation would fail.
    const Transfo tr = Transfo::rotate(Point_cu(0.5f, 0, 0), Vec3_cu(1, 1, 0), 0.6f);
    // The box is expressed in the coordinates of tr, which is why the expected centre is the world
    // origin taken through the inverse.
    const OBBox_cu b = compute_obbox(s, 0.5f, tr);
    // The sphere is round: in any frame the box is a cube of half side sqrt(1.5) about the image
    // of the origin.
    const Point_cu c = tr.fast_invert() * Point_cu(0, 0, 0);
    const float r = std::sqrt(1.5f);
    for (int a = 0; a < 3; ++a) {
        EXPECT_NEAR(b._bb.pmin[a], c[a] - r, 0.05f) << a;
        EXPECT_NEAR(b._bb.pmax[a], c[a] + r, 0.05f) << a;
    }
}
