/*
 * Pins down how 4x4 transforms store their entries, compose, act on points and vectors, and
 * invert. Expected values are written by hand or rebuilt from other operations, such as a rotation
 * about a point compared with its translate, rotate, translate back form. The tests share no
 * mutable state. Results that pass through trigonometry or a general inverse get a tolerance from
 * the expect_near helpers.
 */
#include "utils/transfo.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// As a float this is not exactly pi, so quarter and half turns leave tiny residues where 0 is
// expected and need expect_near.
const float k_pi = 3.14159265358979f;

// The tolerance is absolute and applies per entry. EXPECT rather than ASSERT lets one run report
// each entry that differs.
void expect_near(const Transfo& a, const Transfo& b, float eps = 1e-5f)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(a.m[i], b.m[i], eps) << "element " << i;
}

void expect_near(const Point_cu& a, const Point_cu& b, float eps = 1e-5f)
{
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

void expect_near(const Vec3_cu& a, const Vec3_cu& b, float eps = 1e-5f)
{
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// A general affine frame: rotation, non-uniform scale and translation.
Transfo some_frame()
{
    // The rightmost factor acts first: scale, then rotation, then translation. The unequal scales
    // keep the 3x3 block from being orthogonal, so an inverse that merely transposed it would
    // fail.
    return Transfo::translate(1.f, -2.f, 3.f) * Transfo::rotate(Vec3_cu(1.f, 2.f, -0.5f), 0.7f) *
           Transfo::scale(Vec3_cu(2.f, 0.5f, 3.f));
}

} // namespace

TEST(Transfo, layout_is_row_major_with_translation_in_fourth_column)
{
    const Transfo t = Transfo::translate(Vec3_cu(4.f, 5.f, 6.f));
    // Entry (row, col) sits at m[4 * row + col], so the fourth column is 3, 7, 11; transposing
    // moves m[3] to m[12].
    EXPECT_EQ(t.m[3], 4.f);
    EXPECT_EQ(t.m[7], 5.f);
    EXPECT_EQ(t.m[11], 6.f);
    EXPECT_EQ(t.get_translation(), Vec3_cu(4.f, 5.f, 6.f));
    EXPECT_EQ(Transfo(), Transfo::identity());
    EXPECT_EQ(t.transpose().m[12], 4.f);
    EXPECT_EQ(t.transpose().transpose(), t);

    const Transfo s = Transfo::scale(Vec3_cu(2.f, 3.f, 4.f));
    EXPECT_EQ(s.m[0], 2.f);
    EXPECT_EQ(s.m[5], 3.f);
    EXPECT_EQ(s.m[10], 4.f);
    EXPECT_EQ(s.m[15], 1.f);
}

// One input has two expected results because a translation moves a point but not a vector.
struct Product_case
{
    const char* name;
    Transfo t;
    Point_cu p;
    Point_cu expected_point;
    Vec3_cu expected_vec; // t applied to p seen as a vector
};

TEST(Transfo, products_with_points_and_vectors)
{
    // The last two rows fix the order of composition. Translating last takes (1, 0, 0) to (-1, 0,
    // 0), then (-1, 0, 5); translating first takes it to (1, 1, 0), then (-1, -1, 0). The axis (2,
    // 0, 0) must act like a unit axis.
    const Product_case cases[] = {
        {"identity", Transfo::identity(), Point_cu(1, 2, 3), Point_cu(1, 2, 3), Vec3_cu(1, 2, 3)},
        {"translation", Transfo::translate(1.f, 2.f, 3.f), Point_cu(1, 1, 1), Point_cu(2, 3, 4),
         Vec3_cu(1, 1, 1)},
        {"scale", Transfo::scale(Vec3_cu(2, 3, 4)), Point_cu(1, 1, 1), Point_cu(2, 3, 4),
         Vec3_cu(2, 3, 4)},
        {"rot z 90", Transfo::rotate(Vec3_cu(0, 0, 1), k_pi / 2.f), Point_cu(1, 0, 0),
         Point_cu(0, 1, 0), Vec3_cu(0, 1, 0)},
        {"rot x 90", Transfo::rotate(Vec3_cu(2, 0, 0), k_pi / 2.f), Point_cu(0, 1, 0),
         Point_cu(0, 0, 1), Vec3_cu(0, 0, 1)},
        {"translated rotation",
         Transfo::translate(0.f, 0.f, 5.f) * Transfo::rotate(Vec3_cu(0, 0, 1), k_pi),
         Point_cu(1, 0, 0), Point_cu(-1, 0, 5), Vec3_cu(-1, 0, 0)},
        {"rotation then translation",
         Transfo::rotate(Vec3_cu(0, 0, 1), k_pi) * Transfo::translate(0.f, 1.f, 0.f),
         Point_cu(1, 0, 0), Point_cu(-1, -1, 0), Vec3_cu(-1, 0, 0)},
    };
    for (const Product_case& c : cases) {
        SCOPED_TRACE(c.name);
        expect_near(c.t * c.p, c.expected_point);
        expect_near(c.t * c.p.to_vec3(), c.expected_vec);
    }
}

TEST(Transfo, product_is_full_four_by_four)
{
    Transfo a, b;
    for (int i = 0; i < 16; ++i) {
        // Neither bottom row is 0 0 0 1, so an affine shortcut would fail. Small integers keep the
        // sums exact in float, which allows EXPECT_EQ: c(0, 0) is 16 + 24 + 24 + 16 = 80.
        a.m[i] = float(i + 1);
        b.m[i] = float(16 - i);
    }
    const Transfo c = a * b;
    for (int r = 0; r < 4; ++r)
        for (int col = 0; col < 4; ++col) {
            float s = 0.f;
            for (int k = 0; k < 4; ++k)
                s += a(r, k) * b(k, col);
            EXPECT_EQ(c(r, col), s);
        }
    // Product with a point composes like the matrices.
    const Transfo f = some_frame(),
                  g = Transfo::rotate(Vec3_cu(0, 1, 1), -1.1f) * Transfo::translate(3.f, 0.f, 1.f);
    expect_near((f * g) * Point_cu(0.3f, -2.f, 1.f), f * (g * Point_cu(0.3f, -2.f, 1.f)), 1e-4f);
}

TEST(Transfo, fast_invert_is_affine_inverse)
{
    const Transfo frames[] = {Transfo::identity(), Transfo::translate(1.f, 2.f, 3.f),
                              Transfo::rotate(Vec3_cu(0, 0, 1), k_pi / 2.f),
                              Transfo::scale(Vec3_cu(2, 4, 0.5f)), some_frame()};
    for (const Transfo& f : frames) {
        expect_near(f.fast_invert() * f, Transfo::identity());
        expect_near(f * f.fast_invert(), Transfo::identity());
    }
    // The inverse of a pure translation is exact.
    EXPECT_EQ(Transfo::translate(1.f, 2.f, 3.f).fast_invert(),
              Transfo::translate(-1.f, -2.f, -3.f));
}

TEST(Transfo, full_invert_of_projective_matrix)
{
    // A perspective projection (near 0.5, far 10) composed with a frame: not affine.
    const float n = 0.5f, f = 10.f;
    // Arguments go row by row. The last row gives w = -z and leaves m[15] at 0, so an affine
    // inverse cannot serve. After division by w, z = -0.5 maps to -1 and z = -10 to 1.
    const Transfo proj(1.5f, 0.f, 0.f, 0.f, 0.f, 2.f, 0.f, 0.f, 0.f, 0.f, -(f + n) / (f - n),
                       -2.f * f * n / (f - n), 0.f, 0.f, -1.f, 0.f);
    const Transfo cases[] = {proj, proj * some_frame(), some_frame()};
    for (const Transfo& m : cases) {
        expect_near(m.full_invert() * m, Transfo::identity(), 1e-4f);
        expect_near(m * m.full_invert(), Transfo::identity(), 1e-4f);
    }
    // On an affine matrix both inverses must agree.
    expect_near(some_frame().full_invert(), some_frame().fast_invert(), 1e-5f);
}

TEST(Transfo, rotate_about_point)
{
    const Point_cu center(1.f, 2.f, 3.f);
    const Vec3_cu axis(0.f, 1.f, 1.f);
    const Transfo r = Transfo::rotate(center, axis, 0.9f);
    // The centre is fixed; the block equals the rotation about the origin.
    expect_near(r * center, center);
    expect_near(r, Transfo::translate(center.to_vec3()) * Transfo::rotate(axis, 0.9f) *
                       Transfo::translate(-center.to_vec3()));
    EXPECT_EQ(r.m[12], 0.f);
    EXPECT_EQ(r.m[15], 1.f);
    // A point on the axis through the centre stays put too.
    expect_near(r * (center + axis * 2.f), center + axis * 2.f);

    // Quarter turn about z through (1, 0, 0) maps (2, 0, 0) to (1, 1, 0).
    expect_near(Transfo::rotate(Point_cu(1, 0, 0), Vec3_cu(0, 0, 1), k_pi / 2.f) *
                    Point_cu(2, 0, 0),
                Point_cu(1, 1, 0));
}

TEST(Transfo, rotate_with_zero_angle_is_identity)
{
    const Vec3_cu axes[] = {Vec3_cu(1, 0, 0), Vec3_cu(0, 3, 0), Vec3_cu(1, -2, 5)};
    for (const Vec3_cu& a : axes) {
        expect_near(Transfo::rotate(a, 0.f), Transfo::identity());
        const Point_cu p(4, 5, 6);
        expect_near(Transfo::rotate(p, a, 0.f) * p, p);
    }
}

TEST(Transfo, mat3_and_translation_round_trip)
{
    const Transfo f = some_frame();
    // The block and the translation carry 12 of the 16 entries; the constructor has to supply the
    // bottom row 0 0 0 1 for f and g to match.
    const Transfo g(f.get_mat3(), f.get_translation());
    EXPECT_EQ(f, g);
    EXPECT_EQ(f.x(), f.get_mat3().x());
    EXPECT_EQ(f.get_org().to_vec3(), f.get_translation());
}
