/*
 * Checks the Hermite RBF fit, which finds one scalar and one vector weight per sample so that the
 * function is zero at the points and its gradient there equals the normals. Sample sets go through
 * fitted into a Fit, whose eval and grad are then compared with a hand-solved case, with finite
 * differences, or with a double-precision sum over its public weights. The remaining tests cover
 * refitting, unsolvable input, parallel reads and mismatched sizes.
 */
#include "hrbf/hrbf_core/hrbf_core.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

// The kernel is the cube of the distance. The closed-form values for two samples and the formulas
// in reference() both depend on it, so changing it means deriving them again.
typedef HRBF_fit<float, 3, Rbf_pow3<float>> Fit;
typedef Fit::Vector Vec;

// points[i] and normals[i] describe one sample, so both vectors must stay the same length;
// hermite_fit stops on a mismatch.
struct Samples
{
    std::vector<Vec> points, normals;
};

Samples two_samples()
{
    return {{Vec(-1, 0, 0), Vec(1, 0, 0)}, {Vec(-1, 0, 0), Vec(1, 0, 0)}};
}

// n points spread at random on the sphere of radius r centred at the origin, outward normals.
Samples sphere_samples(int n, float r, unsigned seed)
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<float> u(-1.f, 1.f);
    Samples s;
    while (int(s.points.size()) < n) {
        const Vec v(u(gen), u(gen), u(gen));
        const float l = v.norm();
        // Keeping only vectors inside the unit ball makes the directions uniform, where the whole
        // cube would favour its corners: (0.9, 0.9, 0.9) has length 1.56 and is drawn again. Very
        // short vectors go too, as dividing by their length would magnify rounding.
        if (l < 0.1f || l > 1.f) continue;
        s.points.push_back(v / l * r);
        s.normals.push_back(v / l);
    }
    return s;
}

Fit fitted(const Samples& s)
{
    Fit f;
    f.hermite_fit(s.points, s.normals);
    return f;
}

} // namespace

TEST(HRBF_fit, empty_fit_evaluates_to_zero)
{
    // Evaluation must work before any fit, and a fit of zero samples must lead back to that same
    // state without failing.
    Fit f;
    EXPECT_EQ(f.eval(Vec(1, 2, 3)), 0.f);
    EXPECT_EQ(f.grad(Vec(1, 2, 3)), Vec::Zero());
    f.hermite_fit({}, {});
    EXPECT_EQ(f._node_centers.cols(), 0);
    EXPECT_EQ(f._alphas.size(), 0);
    EXPECT_EQ(f._betas.cols(), 0);
    EXPECT_EQ(f.eval(Vec(0, 0, 0)), 0.f);
    EXPECT_EQ(f.grad(Vec(0, 0, 0)), Vec::Zero());
}

TEST(HRBF_fit, two_samples_have_the_known_solution)
{
    const Fit f = fitted(two_samples());
    ASSERT_EQ(f._node_centers.cols(), 2);
    EXPECT_EQ(f._node_centers.col(0), Vec(-1, 0, 0));
    EXPECT_NEAR(f._alphas(0), 0.25f, 1e-6f);
    EXPECT_NEAR(f._alphas(1), 0.25f, 1e-6f);
    EXPECT_TRUE(f._betas.col(0).isApprox(Vec(-1.f / 6.f, 0, 0), 1e-5f));
    EXPECT_TRUE(f._betas.col(1).isApprox(Vec(1.f / 6.f, 0, 0), 1e-5f));
    EXPECT_NEAR(f.eval(Vec(-1, 0, 0)), 0.f, 1e-6f);
    EXPECT_NEAR(f.eval(Vec(1, 0, 0)), 0.f, 1e-6f);
    EXPECT_NEAR(f.eval(Vec(0, 0, 0)), -0.5f, 1e-6f);
    // Each node adds a * l^3 + 3 * l * b.d, with d the offset from its centre and l its length. At
    // x = 2 the left node (l = 3) gives 6.75 - 4.5 and the right one (l = 1) gives 0.25 + 0.5,
    // which makes 3.
    EXPECT_NEAR(f.eval(Vec(2, 0, 0)), 3.f, 1e-5f);
    EXPECT_TRUE(f.grad(Vec(-1, 0, 0)).isApprox(Vec(-1, 0, 0), 1e-5f));
    EXPECT_TRUE(f.grad(Vec(1, 0, 0)).isApprox(Vec(1, 0, 0), 1e-5f));
}

TEST(HRBF_fit, sphere_samples_are_interpolated_in_value_and_gradient)
{
    // Asymmetric random samples catch ordering, Hessian and half-matrix mistakes that the
    // symmetric two-point case cannot.
    const Samples s = sphere_samples(50, 1.5f, 7u);
    const Fit f = fitted(s);
    ASSERT_EQ(f._node_centers.cols(), 50);
    for (size_t i = 0; i < s.points.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(f.eval(s.points[i]), 0.f, 1e-4f);
        EXPECT_LT((f.grad(s.points[i]) - s.normals[i]).norm(), 1e-3f);
    }
    // Negative inside, positive outside.
    EXPECT_LT(f.eval(Vec(0, 0, 0)), 0.f);
    EXPECT_GT(f.eval(Vec(3, 0, 0)), 0.f);
    EXPECT_GT(f.eval(Vec(0, -2.5f, 1)), 0.f);
}

TEST(HRBF_fit, gradient_matches_finite_differences)
{
    const Fit f = fitted(sphere_samples(20, 1.f, 3u));
    const Vec pts[] = {Vec(0.3f, -0.2f, 0.1f), Vec(1.7f, 0.4f, -0.9f), Vec(-0.5f, 1.1f, 0.6f)};
    // The step is fairly large for a central difference because eval returns floats: a smaller h
    // would divide their rounding by a tiny 2h. The tolerance below therefore allows about 2
    // percent, plus an absolute part for small gradients.
    const float h = 1e-2f;
    for (const Vec& x : pts) {
        Vec fd;
        for (int k = 0; k < 3; ++k) {
            Vec e = Vec::Zero();
            e(k) = h;
            fd(k) = (f.eval(x + e) - f.eval(x - e)) / (2.f * h);
        }
        EXPECT_LT((f.grad(x) - fd).norm(), 2e-2f * (1.f + fd.norm()));
    }
}

TEST(HRBF_fit, normals_are_not_normalised)
{
    Samples s = two_samples();
    // The system is linear in the normals, so doubling them doubles the weights and the gradient
    // at the samples. A fit that normalised its input would give length 1 here.
    s.normals = {Vec(-2, 0, 0), Vec(2, 0, 0)};
    const Fit f = fitted(s);
    EXPECT_NEAR(f.grad(Vec(1, 0, 0)).norm(), 2.f, 1e-5f);
    EXPECT_NEAR(f.grad(Vec(-1, 0, 0)).norm(), 2.f, 1e-5f);
}

// f and grad f summed in double straight from the public members, with the magnitude of the
// sum's terms, against which a float evaluation's rounding is measured.
struct Reference
{
    // The scales add up absolute values. Where large terms cancel, the sum may be near zero while
    // its rounding error stays proportional to the terms, so a tolerance relative to the sum
    // itself would be too strict.
    double value = 0, value_scale = 0;
    Eigen::Vector3d grad = Eigen::Vector3d::Zero(), grad_scale = Eigen::Vector3d::Zero();
};

Reference reference(const Fit& f, const Vec& x)
{
    Reference r;
    for (int i = 0; i < f._node_centers.cols(); ++i) {
        // The subtraction is done in float and widened afterwards, so the reference starts from
        // the rounded offset; only the terms and their sum are in double.
        const Eigen::Vector3d d = (x - f._node_centers.col(i)).cast<double>();
        const double l = d.norm();
        // A node at 1e-5 or nearer is skipped, which also keeps the division by l in g2 away from
        // zero. Written as a negation, the test skips a NaN distance as well.
        if (!(l > 1e-5)) continue;
        const double a = f._alphas(i);
        const Eigen::Vector3d b = f._betas.col(i).cast<double>();
        const double v0 = a * l * l * l, v1 = 3 * l * b.dot(d);
        r.value += v0 + v1;
        r.value_scale += std::abs(v0) + std::abs(v1);
        // g0 is the gradient of a * l^3. g1 and g2 come from the product rule on 3 * l * b.d: g1
        // differentiates b.d, and g2 differentiates l, whose gradient is d / l.
        const Eigen::Vector3d g0 = 3 * l * a * d, g1 = 3 * l * b, g2 = 3 * b.dot(d) / l * d;
        r.grad += g0 + g1 + g2;
        r.grad_scale += g0.cwiseAbs() + g1.cwiseAbs() + g2.cwiseAbs();
    }
    return r;
}

TEST(HRBF_fit, nodes_within_cut_off_contribute_nothing)
{
    // Near its centre a node's own terms shrink like l^2: only at a small scale do they stand out
    // from the rounding of the other node's terms. At the centre itself the gradient's d / l is
    // 0 / 0, so a missing cut-off shows as NaN at any scale.
    for (float scale : {1.f, 1e-4f})
        for (float offset : {0.f, 5e-6f, 9e-6f}) {
            SCOPED_TRACE(testing::Message() << "scale " << scale << ", offset " << offset);
            Samples s = two_samples();
            for (Vec& p : s.points)
                p *= scale;
            const Fit f = fitted(s);
            // The offsets all stay below the 1e-5 cut-off, so node 0 drops out each time and what
            // remains is node 1, about 2 * scale away.
            const Vec x = s.points[0] + Vec(offset, 0, 0);
            const Reference r = reference(f, x); // node 1 alone
            EXPECT_LE(std::abs(f.eval(x) - r.value), 1e-5 * r.value_scale);
            const Vec g = f.grad(x);
            for (int k = 0; k < 3; ++k)
                EXPECT_LE(std::abs(g(k) - r.grad(k)), 1e-5 * r.grad_scale(k)) << k;
        }
}

TEST(HRBF_fit, evaluation_matches_a_double_precision_sum_for_every_node_count)
{
    // Node counts below, at and across the evaluation's block sizes (up to 16 nodes), so that
    // every padding and every lane is exercised; points far off, near and exactly on centres.
    for (int n : {2, 3, 7, 8, 9, 15, 16, 17, 33, 200}) {
        SCOPED_TRACE(n);
        const Samples s = sphere_samples(n, 1.f, 100u + unsigned(n));
        const Fit f = fitted(s);
        ASSERT_EQ(f._node_centers.cols(), n);
        // The last two points lie on either side of the cut-off: 3e-6 from a centre that node must
        // be left out, while at 2e-5 it must count. The first and last samples put the exact hit
        // at both ends of the node array.
        std::vector<Vec> xs = {Vec(0, 0, 0),
                               Vec(5, -7, 11),
                               Vec(1e3f, 0, 0),
                               s.points[0],
                               s.points[n - 1],
                               s.points[n / 2] + Vec(3e-6f, 0, 0),
                               s.points[1] + Vec(2e-5f, 0, 0)};
        for (int i = 0; i < 30; ++i)
            xs.push_back(Vec(-1.6f + 0.11f * i, 0.7f - 0.05f * i, 0.03f * i));
        for (const Vec& x : xs) {
            SCOPED_TRACE(testing::Message() << x.transpose());
            const Reference r = reference(f, x);
            EXPECT_LE(std::abs(f.eval(x) - r.value), 1e-5 * r.value_scale);
            const Vec g = f.grad(x);
            for (int k = 0; k < 3; ++k)
                EXPECT_LE(std::abs(g(k) - r.grad(k)), 1e-5 * r.grad_scale(k)) << k;
        }
    }
}

TEST(HRBF_fit, every_fit_replaces_all_evaluation_data)
{
    // A smaller fit after a larger one must not keep the larger one's nodes (or padding) alive.
    Fit f;
    // The sizes go down, up and down again, so the same object is refitted both to fewer and to
    // more nodes.
    for (int n : {40, 5, 17, 2}) {
        SCOPED_TRACE(n);
        const Samples s = sphere_samples(n, 1.3f, 7u * unsigned(n));
        f.hermite_fit(s.points, s.normals);
        const Fit fresh = fitted(s);
        for (const Vec& x : {Vec(0.2f, -0.4f, 0.9f), Vec(2, 2, -1), s.points[1]}) {
            // Exact equality is intended: both objects run the same computation on the same
            // samples, so a difference means something survived from the previous fit.
            EXPECT_EQ(f.eval(x), fresh.eval(x));
            EXPECT_EQ(f.grad(x), fresh.grad(x));
        }
    }
}

struct Singular_case
{
    const char* name;
    Samples samples;
};

TEST(HRBF_fit, singular_systems_leave_an_empty_fit_and_warn)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // With this kernel a node contributes nothing to value, gradient or Hessian at its own centre,
    // so a single sample gives an all-zero matrix. Samples sharing a position give repeated rows.
    // The NaN case is not singular in that sense, but the NaN spreads into the matrix and leaves
    // no usable solution.
    const Singular_case cases[] = {
        {"one sample", {{Vec(0, 0, 0)}, {Vec(0, 0, 1)}}},
        {"two samples at one position",
         {{Vec(1, 2, 3), Vec(1, 2, 3)}, {Vec(1, 0, 0), Vec(0, 1, 0)}}},
        {"three of four at one position",
         {{Vec(0, 0, 0), Vec(0, 0, 0), Vec(0, 0, 0), Vec(1, 0, 0)},
          {Vec(0, 0, 1), Vec(0, 1, 0), Vec(1, 0, 0), Vec(1, 0, 0)}}},
        {"non-finite position", {{Vec(nan, 0, 0), Vec(1, 0, 0)}, {Vec(-1, 0, 0), Vec(1, 0, 0)}}},
    };
    for (const Singular_case& c : cases) {
        SCOPED_TRACE(c.name);
        Fit f = fitted(two_samples()); // a previous, sound fit is replaced, not kept
        // Capturing starts after the sound fit, so the text checked below comes from the failing
        // fit alone.
        testing::internal::CaptureStderr();
        f.hermite_fit(c.samples.points, c.samples.normals);
        const std::string err = testing::internal::GetCapturedStderr();
        // rfind with position 0 can match only at the very start, so the output must begin with
        // the prefix; the newline count then limits it to a single line.
        EXPECT_EQ(err.rfind("WARNING: ", 0), 0u) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_EQ(f._node_centers.cols(), 0);
        EXPECT_EQ(f._alphas.size(), 0);
        EXPECT_EQ(f._betas.cols(), 0);
        EXPECT_EQ(f.eval(Vec(0.5f, 0.5f, 0.5f)), 0.f);
        EXPECT_EQ(f.grad(Vec(0.5f, 0.5f, 0.5f)), Vec::Zero());
    }
    // A sound fit prints nothing.
    Fit f;
    testing::internal::CaptureStderr();
    f.hermite_fit(two_samples().points, two_samples().normals);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(HRBF_fit, concurrent_evaluation_equals_serial)
{
    // One const Fit is read by all threads without a lock, so eval and grad must not write to
    // shared state, such as a cache or scratch buffer in the object.
    const Fit f = fitted(sphere_samples(60, 1.f, 11u));
    std::vector<Vec> xs;
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 8; ++j)
            for (int k = 0; k < 8; ++k)
                xs.push_back(Vec(-1.5f + 0.4f * i, -1.5f + 0.4f * j, -1.f + 0.25f * k));
    std::vector<float> serial_v(xs.size());
    std::vector<Vec> serial_g(xs.size());
    for (size_t i = 0; i < xs.size(); ++i) {
        serial_v[i] = f.eval(xs[i]);
        serial_g[i] = f.grad(xs[i]);
    }

    const int nb_threads = 8;
    // Rows are sized before the threads start and thread t writes only to row t, so the result
    // arrays need no lock. They are read only after every join.
    std::vector<std::vector<float>> vals(nb_threads, std::vector<float>(xs.size()));
    std::vector<std::vector<Vec>> grads(nb_threads, std::vector<Vec>(xs.size()));
    std::vector<std::thread> threads;
    for (int t = 0; t < nb_threads; ++t)
        threads.emplace_back([&, t] {
            // Every thread walks all points, starting at a different offset so reads interleave.
            for (size_t n = 0; n < xs.size(); ++n) {
                // With 512 points, thread 1 starts at index 97 and thread 7 at 679 % 512 = 167;
                // the modulo wraps round so each thread still covers every point once.
                const size_t i = (n + t * 97) % xs.size();
                vals[t][i] = f.eval(xs[i]);
                grads[t][i] = f.grad(xs[i]);
            }
        });
    for (std::thread& th : threads)
        th.join();
    for (int t = 0; t < nb_threads; ++t) {
        EXPECT_EQ(vals[t], serial_v) << "thread " << t;
        EXPECT_TRUE(grads[t] == serial_g) << "thread " << t;
    }
}

TEST(HRBF_fit_death, points_and_normals_must_have_the_same_size)
{
    Fit f;
    // The expected text is a regular expression matched against the dying process's error output,
    // hence the escaped parentheses. It quotes the checked condition, so rewording that condition
    // breaks the match.
    EXPECT_DEATH(f.hermite_fit({Vec(0, 0, 0), Vec(1, 0, 0)}, {Vec(1, 0, 0)}),
                 "points.size\\(\\) == normals.size\\(\\)");
}
