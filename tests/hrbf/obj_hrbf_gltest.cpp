/*
 * Exercises an HRBF implicit object through its public state, checking the fitted function and the
 * OpenGL buffers that mirror its samples. Small helpers build the float arrays the position,
 * normal and colour buffers should hold, and the tests compare them with data read back from GL
 * after samples are added, moved, selected or deleted. Other tests follow what a change sets off:
 * a refit, a new revision number and a new bounding box, which may be deferred while the fit is
 * held. The rest cover drawing, sample frames and evaluation from several threads. The fixture
 * gives each test a new four-sample object, makes the GL context current before the body and
 * checks for a GL error after it.
 */
#include "hrbf/obj_hrbf.hpp"

#include "hrbf/obj_hrbf_edit_pick.hpp"
#include "hrbf/obj_hrbf_io.hpp"
#include "hrbf/sample_ref.hpp"
#include "support/gl_test_env.hpp"
#include "utils/gl_utils/glbuffer_obj.hpp"

#include <QGLWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <set>
#include <thread>

namespace {

// Reads the whole buffer back, taking size() as a count of floats. An empty buffer gives an empty
// vector without a read, so the no-samples state can be compared like any other.
std::vector<float> read_floats(const GlBuffer_obj& b)
{
    std::vector<float> out(size_t(b.size()));
    if (!out.empty()) b.get_data(0, b.size(), out.data());
    return out;
}

std::vector<float> expected_positions(const std::vector<Vec3_cu>& pos)
{
    std::vector<float> out;
    for (const Vec3_cu& p : pos)
        out.insert(out.end(), {p.x, p.y, p.z});
    return out;
}

// Each sample gives one line segment of six floats: its position, then position plus normal. A
// sample at (1, 0, 0) with normal (1, 0, 0) gives 1, 0, 0, 2, 0, 0, so the length of the normal
// shows in the buffer.
std::vector<float> expected_lines(const std::vector<Vec3_cu>& pos, const std::vector<Vec3_cu>& nor)
{
    std::vector<float> out;
    for (size_t k = 0; k < pos.size(); ++k) {
        const Vec3_cu e = pos[k] + nor[k];
        out.insert(out.end(), {pos[k].x, pos[k].y, pos[k].z, e.x, e.y, e.z});
    }
    return out;
}

// A colour is written twice because a normal line has two end points, each with its own RGBA. Four
// samples therefore give 4 * 2 * 4 = 32 floats.
std::vector<float> expected_colors(const std::vector<Color>& per_sample)
{
    std::vector<float> out;
    for (const Color& c : per_sample)
        for (int twice = 0; twice < 2; ++twice)
            out.insert(out.end(), {c.r, c.g, c.b, c.a});
    return out;
}

// Steps k places from the start of the ref container, so k must be below nb_samples(). After a
// deletion the same k can name another sample, which is why the tests fetch refs again instead of
// storing indices.
Sample_ref* ref_at(Obj_HRBF& o, int k)
{
    return *std::next(o._samples_ref.begin(), k);
}

// Blue is the colour of an unselected sample, yellow of a selected one.
const Color g_blue(0, 0, 1, 1);
const Color g_yellow(1, 1, 0, 1);

// The samples of a new object, in index order. Each position is also that sample's unit normal, so
// the tests pass this one list for both arguments of expected_lines.
const std::vector<Vec3_cu> g_initial = {Vec3_cu(-1, 0, 0), Vec3_cu(0, 1, 0), Vec3_cu(0, 0, 1),
                                        Vec3_cu(1, 0, 0)};

class Obj_hrbf_fixture : public testing::Test
{
protected:
    void SetUp() override { Gl_test_env::make_current(); }
    // Runs while obj still exists, so it covers errors raised in the test body, draw calls
    // included, but not those of the object's destructor.
    void TearDown() override { EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)); }
    Obj_HRBF obj;
};

} // namespace

TEST_F(Obj_hrbf_fixture, new_object_kind_and_defaults)
{
    EXPECT_EQ(obj.type_object(), EObj::HRBF);
    EXPECT_EQ(obj.type_data(), EData::OBJECT);
    EXPECT_EQ(obj._render_mode, EObj::IMPLICIT);
    EXPECT_EQ(obj._flags, 11);
    EXPECT_EQ(obj.clone(), nullptr);
    EXPECT_FALSE(obj._display_samples);
    EXPECT_EQ(obj._normal_length, 1.f);
    EXPECT_EQ(obj._line_width, 2.f);
    EXPECT_EQ(obj._point_size, 5.f);
    ASSERT_NE(obj._picker, nullptr);
    EXPECT_NE(obj._picker->_picker_io, nullptr);
    EXPECT_EQ(obj.nb_samples(), 4);
    EXPECT_EQ(obj._samples_ref.size(), 4u);
    // The cast down to Obj first makes this a run-time check through the base pointer; a cast
    // straight from Obj_HRBF to a base would be settled at compile time.
    EXPECT_NE(dynamic_cast<Node_implicit_surface*>(static_cast<Obj*>(&obj)), nullptr);
    for (Sample_ref* r : obj._samples_ref) {
        EXPECT_EQ(r->type_data(), EData::HRBF_SAMPLE);
        EXPECT_EQ(r->clone(), nullptr);
        EXPECT_EQ(r->_obj_hrbf, &obj);
    }
}

TEST_F(Obj_hrbf_fixture, new_object_buffers_hold_exact_contents)
{
    EXPECT_EQ(read_floats(*obj._positions_bo), expected_positions(g_initial));
    EXPECT_EQ(read_floats(*obj._normals_bo), expected_lines(g_initial, g_initial));
    EXPECT_EQ(read_floats(*obj._colors_bo), expected_colors({g_blue, g_blue, g_blue, g_blue}));
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(ref_at(obj, k)->_id._idx, k);
        // Entries of the index table are dereferenced once to reach the ref, so table, container
        // order and stored id must all agree on k.
        EXPECT_EQ(*obj._idx_to_ref[k], ref_at(obj, k));
    }
}

// The fit interpolates both value and gradient: f is 0 at each sample and its gradient there
// equals the sample's normal. The value at the origin is negative, which fixes the sign: inside is
// below zero.
TEST_F(Obj_hrbf_fixture, fitted_function_of_the_initial_samples)
{
    EXPECT_NEAR(obj.f(Vec3_cu(0, 0, 0)), -0.43f, 0.01f);
    for (const Vec3_cu& p : g_initial) {
        EXPECT_NEAR(obj.f(p), 0.f, 1e-4f);
        const Vec3_cu g = obj.gf(p);
        EXPECT_NEAR((g - p).norm(), 0.f, 1e-3f);
        Vec3_cu g2;
        // fngf returns the value and writes the gradient to its second argument. The comparison is
        // exact, so the combined path must give the very numbers that f and gf give separately.
        EXPECT_EQ(obj.fngf(p, g2), obj.f(p));
        EXPECT_EQ(g2, g);
    }
}

// (0, -1, 0) and (0, 0, -1) are not samples. A box drawn around the sample positions alone would
// stop at y = 0 and z = 0 and fail here.
TEST_F(Obj_hrbf_fixture, box_contains_samples_and_zero_level_points)
{
    const BBox_cu b = obj.get_bbox();
    const Vec3_cu pts[] = {Vec3_cu(1, 0, 0),  Vec3_cu(-1, 0, 0), Vec3_cu(0, 1, 0),
                           Vec3_cu(0, -1, 0), Vec3_cu(0, 0, 1),  Vec3_cu(0, 0, -1)};
    for (const Vec3_cu& p : pts)
        for (int a = 0; a < 3; ++a) {
            EXPECT_LE(b.pmin[a], p[a]);
            EXPECT_GE(b.pmax[a], p[a]);
        }
    // The 0.5 level lies outside the surface: the box has a margin on every side.
    for (int a = 0; a < 3; ++a) {
        EXPECT_LT(b.pmin[a], -1.f);
        EXPECT_GT(b.pmax[a], 1.f);
    }
}

TEST_F(Obj_hrbf_fixture, box_follows_the_fit)
{
    const BBox_cu before = obj.get_bbox();
    // A second query with no change between must return the same box.
    const BBox_cu again = obj.get_bbox();
    EXPECT_EQ(before.pmin, again.pmin);
    EXPECT_EQ(before.pmax, again.pmax);
    Sample_ref* r = ref_at(obj, 3);
    obj.set_sample(r->_id, Obj_HRBF::Sample(Point_cu(3, 0, 0), Vec3_cu(1, 0, 0)));
    EXPECT_GT(obj.get_bbox().pmax.x, 3.f);
}

// The polygoniser skips sampling an object whose revision it has seen: every refit must give a
// number that no earlier state of any object had.
TEST_F(Obj_hrbf_fixture, every_refit_gives_a_new_revision)
{
    // insert().second is false for a number already in the set, so each check below fails on a
    // reused revision. Zero is seeded as well, so no later state may report it.
    std::set<uint64_t> seen = {0, obj.revision()};
    Obj_HRBF other;
    // The second object holds the same samples as the first and must still get its own number:
    // revisions are unique across objects, not counted per object.
    EXPECT_TRUE(seen.insert(other.revision()).second);
    EXPECT_EQ(obj.revision(), obj.revision());
    obj.set_sample(ref_at(obj, 3)->_id, Obj_HRBF::Sample(Point_cu(2, 0, 0), Vec3_cu(1, 0, 0)));
    EXPECT_TRUE(seen.insert(obj.revision()).second);
    obj.add_sample(Obj_HRBF::Sample(Point_cu(0, -1, 0), Vec3_cu(0, -1, 0)));
    EXPECT_TRUE(seen.insert(obj.revision()).second);
    obj.delete_sample(ref_at(obj, 0)->_id);
    EXPECT_TRUE(seen.insert(obj.revision()).second);
}

// Changes made while the fit is held (one user action) refit once, at the outermost release,
// into the fit that refitting after each change ends in; changes that change nothing refit never.
TEST_F(Obj_hrbf_fixture, held_changes_refit_once_at_the_last_release)
{
    // The reference object refits after every change, while obj makes the same two changes under a
    // hold.
    Obj_HRBF each;
    const Obj_HRBF::Sample moved(Point_cu(2, 0, 0), Vec3_cu(1, 0, 0));
    const Obj_HRBF::Sample added(Point_cu(0, -1, 0), Vec3_cu(0, -1, 0));
    each.set_sample(ref_at(each, 3)->_id, moved);
    each.add_sample(added);

    const uint64_t start = obj.revision();
    // Holds nest, so two of them need two releases before the fit runs.
    obj.hold_fit();
    obj.hold_fit();
    obj.set_sample(ref_at(obj, 3)->_id, moved);
    obj.add_sample(added);
    obj.release_fit();
    EXPECT_EQ(obj.revision(), start) << "an inner release keeps the hold";
    obj.release_fit();
    EXPECT_NE(obj.revision(), start);
    // Exact equality is wanted: both objects end with the same samples in the same order, and the
    // deferred fit must not differ in even the last bit.
    for (const Vec3_cu& p : {Vec3_cu(0.3f, 0.2f, 0.1f), Vec3_cu(-1.5f, 0.5f, 2.f)})
        EXPECT_EQ(obj.f(p), each.f(p));
    EXPECT_EQ(obj.get_bbox().pmin, each.get_bbox().pmin);
    EXPECT_EQ(obj.get_bbox().pmax, each.get_bbox().pmax);

    // Held with nothing changed, or given back the samples it holds: no refit.
    const uint64_t fitted = obj.revision();
    obj.hold_fit();
    obj.release_fit();
    obj.set_sample(ref_at(obj, 3)->_id, moved);
    EXPECT_EQ(obj.revision(), fitted);
}

TEST_F(Obj_hrbf_fixture, two_collinear_samples_box_encloses_the_level)
{
    // Deleting two of the four initial samples leaves centres on one axis-parallel line.
    obj.delete_sample(ref_at(obj, 1)->_id);
    // Index 1 again, because the first deletion moved (0, 0, 1) into that slot. What remains is
    // (-1, 0, 0) and (1, 0, 0), both on the x axis.
    obj.delete_sample(ref_at(obj, 1)->_id);
    ASSERT_EQ(obj.nb_samples(), 2);
    const BBox_cu b = obj.get_bbox();
    // Walk out from the origin (inside) in many directions to the 0.5 level.
    for (int i = 0; i < 27; ++i) {
        // The digits of i in base 3 give the three components, each shifted to -1, 0 or 1. For 13
        // all digits are 1, which gives the zero vector, and that has no direction to normalise.
        if (i == 13) continue; // (0, 0, 0)
        const Vec3_cu d =
            Vec3_cu(float(i % 3) - 1.f, float((i / 3) % 3) - 1.f, float(i / 9) - 1.f).normalized();
        float lo = 0.f, hi = 10.f;
        // Bisection keeps f below 0.5 at lo and moves hi down to a point at or above it. Forty
        // halvings of 10 go below float resolution, so lo ends on the crossing.
        for (int it = 0; it < 40; ++it) {
            const float mid = 0.5f * (lo + hi);
            (obj.f(d * mid) < 0.5f ? lo : hi) = mid;
        }
        const Vec3_cu p = d * lo;
        // Only one side is tested: the box may be larger than the level but may cut into it by no
        // more than 0.02.
        for (int a = 0; a < 3; ++a) {
            EXPECT_LE(b.pmin[a], p[a] + 0.02f) << i;
            EXPECT_GE(b.pmax[a], p[a] - 0.02f) << i;
        }
    }
}

// Removing index 1 shifts the old samples 2 and 3 to 1 and 2. Buffers, ref ids, index table and
// the sample each ref reads must all shift together, or a ref would edit its neighbour.
TEST_F(Obj_hrbf_fixture, delete_middle_sample_renumbers)
{
    Sample_ref* second = ref_at(obj, 1);
    obj.delete_sample(second->_id);
    ASSERT_EQ(obj.nb_samples(), 3);
    const std::vector<Vec3_cu> left = {g_initial[0], g_initial[2], g_initial[3]};
    EXPECT_EQ(read_floats(*obj._positions_bo), expected_positions(left));
    EXPECT_EQ(read_floats(*obj._normals_bo), expected_lines(left, left));
    EXPECT_EQ(obj._idx_to_ref.size(), 3u);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(ref_at(obj, k)->_id._idx, k);
        EXPECT_EQ(*obj._idx_to_ref[k], ref_at(obj, k));
        EXPECT_EQ(ref_at(obj, k)->sample()._pos.to_vec3(), left[k]);
    }
}

TEST_F(Obj_hrbf_fixture, set_sample_touches_only_its_own_entries)
{
    // Selecting sample 0 first puts a yellow entry in the colour buffer, so a change to sample 2
    // that rewrote all colours would show.
    obj.select_sample(ref_at(obj, 0)->_id, true);
    Sample_ref* r = ref_at(obj, 2);
    // A normal of length 3 shows that lengths are kept: the line ends at (0, 0, 5) and the fitted
    // gradient must also be 3 long.
    obj.set_sample(r->_id, Obj_HRBF::Sample(Point_cu(0, 0, 2), Vec3_cu(0, 0, 3)));
    std::vector<Vec3_cu> pos = g_initial, nor = g_initial;
    pos[2] = Vec3_cu(0, 0, 2);
    nor[2] = Vec3_cu(0, 0, 3);
    EXPECT_EQ(read_floats(*obj._positions_bo), expected_positions(pos));
    EXPECT_EQ(read_floats(*obj._normals_bo), expected_lines(pos, nor));
    EXPECT_EQ(read_floats(*obj._colors_bo),
              expected_colors({g_yellow, g_blue, g_blue, g_blue})); // colours kept
    EXPECT_NEAR(obj.f(Vec3_cu(0, 0, 2)), 0.f, 1e-3f);
    EXPECT_NEAR((obj.gf(Vec3_cu(0, 0, 2)) - Vec3_cu(0, 0, 3)).norm(), 0.f, 1e-2f);
}

// Unlike set_sample, adding returns every colour to blue, including that of the sample selected
// just before.
TEST_F(Obj_hrbf_fixture, add_sample_appends_and_resets_colours)
{
    obj.select_sample(ref_at(obj, 1)->_id, true);
    Sample_ref* r = obj.add_sample(Obj_HRBF::Sample(Point_cu(0, -1, 0), Vec3_cu(0, -2, 0)));
    ASSERT_EQ(obj.nb_samples(), 5);
    EXPECT_EQ(r, ref_at(obj, 4));
    EXPECT_EQ(r->_id._idx, 4);
    EXPECT_EQ(read_floats(*obj._colors_bo),
              expected_colors({g_blue, g_blue, g_blue, g_blue, g_blue}));
    EXPECT_NEAR(obj.f(Vec3_cu(0, -1, 0)), 0.f, 1e-3f);
}

TEST_F(Obj_hrbf_fixture, no_samples_left)
{
    // Deleting index 0 repeatedly works because the remaining samples are renumbered from 0 each
    // time.
    while (obj.nb_samples() > 0)
        obj.delete_sample(ref_at(obj, 0)->_id);
    EXPECT_EQ(obj._positions_bo->size(), 0);
    EXPECT_EQ(obj._normals_bo->size(), 0);
    EXPECT_EQ(obj._colors_bo->size(), 0);
    EXPECT_TRUE(obj._idx_to_ref.empty());
    EXPECT_EQ(obj.f(Vec3_cu(0.3f, 0.1f, 0.f)), 0.f);
    EXPECT_TRUE(obj.get_bbox().is_empty());
    // Drawing with empty buffers must raise no GL error, which TearDown checks.
    obj._display_samples = true;
    obj.draw();
}

TEST_F(Obj_hrbf_fixture, sample_frame_in_world)
{
    obj._local_frame = Transfo::translate(Vec3_cu(0, 0, 5));
    Sample_ref* r = ref_at(obj, 1); // (0, 1, 0), normal (0, 1, 0)
    const Transfo f = r->frame();
    // The sample's position goes through the object's frame: (0, 1, 0) moved by (0, 0, 5) is (0,
    // 1, 5). The frame's x axis follows the normal.
    EXPECT_EQ(f.get_org(), Point_cu(0, 1, 5));
    EXPECT_NEAR((f.x() - Vec3_cu(0, 1, 0)).norm(), 0.f, 1e-6f);
    // A zero normal (a scale by 0) gives the identity basis, not NaN.
    obj.set_sample(r->_id, Obj_HRBF::Sample(Point_cu(1, 2, 3), Vec3_cu(0, 0, 0)));
    const Transfo z = r->frame();
    EXPECT_EQ(z, Transfo::translate(Vec3_cu(1, 2, 8)));
}

TEST_F(Obj_hrbf_fixture, draw_shows_samples_only_while_displayed)
{
    QGLWidget* w = Gl_test_env::widget();
    const int size = w->width();
    // One size serves both axes in pixel_at, so the widget has to be square.
    ASSERT_EQ(size, w->height());
    glViewport(0, 0, size, size);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-2, 2, -2, 2, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    // Maps world coordinates from -2..2 to window pixels, with rows counted from the bottom as
    // glReadPixels does. x = -1 falls at a quarter of the width, x = -1.5 at an eighth.
    auto pixel_at = [size](float x, float y) {
        unsigned char px[4] = {0, 0, 0, 0};
        glReadPixels(int((x + 2.f) / 4.f * float(size)), int((y + 2.f) / 4.f * float(size)), 1, 1,
                     GL_RGBA, GL_UNSIGNED_BYTE, px);
        return std::vector<int>{px[0], px[1], px[2]};
    };
    for (bool shown : {false, true}) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        obj._display_samples = shown;
        obj.draw();
        // Sample (-1, 0, 0) and a point along its normal line.
        EXPECT_EQ(pixel_at(-1.f, 0.f),
                  shown ? (std::vector<int>{0, 0, 255}) : (std::vector<int>{0, 0, 0}));
        // The normal line runs from (-1, 0, 0) to (-2, 0, 0), so -1.5 is its midpoint, clear of
        // the sample's own point.
        EXPECT_EQ(pixel_at(-1.5f, 0.f),
                  shown ? (std::vector<int>{0, 0, 255}) : (std::vector<int>{0, 0, 0}));
    }
    // The savers put the state back.
    GLfloat width = 0.f;
    glGetFloatv(GL_LINE_WIDTH, &width);
    EXPECT_EQ(width, 1.f);
    EXPECT_FALSE(glIsEnabled(GL_POINT_SMOOTH));
    // Starts at -1 so that a query that wrote nothing cannot pass for the unbound value 0.
    GLint bound = -1;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &bound);
    EXPECT_EQ(bound, 0);
}

TEST_F(Obj_hrbf_fixture, concurrent_evaluation_equals_serial)
{
    // The polygoniser evaluates one object from several threads at once.
    std::vector<Vec3_cu> pts;
    // The moduli 13, 7 and 11 share no factor, so the points form 1001 distinct combinations
    // before they repeat, spread over roughly -1.2 to 1.3.
    for (int i = 0; i < 2000; ++i)
        pts.emplace_back(float(i % 13) * 0.2f - 1.2f, float(i % 7) * 0.3f - 0.9f,
                         float(i % 11) * 0.25f - 1.2f);
    std::vector<float> serial(pts.size()), parallel(pts.size());
    std::vector<Vec3_cu> serial_g(pts.size()), parallel_g(pts.size());
    for (size_t i = 0; i < pts.size(); ++i) {
        serial[i] = obj.f(pts[i]);
        serial_g[i] = obj.gf(pts[i]);
    }
    std::vector<std::thread> workers;
    // Thread t takes points t, t + 4, t + 8 and so on. The result vectors already have their full
    // size and no two threads write the same slot, so no lock is needed. t is captured by value
    // because the loop goes on changing it.
    for (int t = 0; t < 4; ++t)
        workers.emplace_back([&, t] {
            for (size_t i = size_t(t); i < pts.size(); i += 4) {
                parallel[i] = obj.f(pts[i]);
                parallel_g[i] = obj.gf(pts[i]);
            }
        });
    for (std::thread& w : workers)
        w.join();
    // Exact comparison: evaluation has to be independent of other calls running at the same time,
    // so even a last-bit difference fails.
    EXPECT_EQ(serial, parallel);
    for (size_t i = 0; i < pts.size(); ++i)
        EXPECT_EQ(serial_g[i], parallel_g[i]);
}
