/*
 * Exercises the sample picker that an Obj_HRBF owns, against real GL buffers, by editing a small
 * object and reading back what each edit left behind. An edit enters through the picker, changes
 * the sample list, and from there reaches the handles, the position, normal and colour buffers,
 * and the fitted surface, so the tests compare several of these for one call. Helpers turn buffers
 * and lists into plain vectors that can be compared. The first fixture supplies a fresh object per
 * test, and the second adds a camera and an id frame buffer to pick through pixels. Both need the
 * GL context made current before their GL calls.
 */
#include "hrbf/obj_hrbf_edit_pick.hpp"

#include "hrbf/obj_hrbf_io.hpp"
#include "hrbf/sample_ref.hpp"
#include "support/gl_test_env.hpp"
#include "utils/gl_utils/glbuffer_obj.hpp"
#include "utils/gl_utils/glpick_fbo.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <string>

namespace {

// Walks k steps from the first handle, unchecked, so k must be below the number of samples.
// Handles are raw pointers that go stale once their sample is deleted, and the handle at a given k
// changes after a deletion.
Sample_ref* ref_at(Obj_HRBF& o, int k)
{
    return *std::next(o._samples_ref.begin(), k);
}

// Gives one colour per sample. The buffer holds two equal RGBA entries per sample, one for each
// end of its normal line, so 4 samples make 32 floats, 8 entries and 4 results.
std::vector<Color> sample_colors(const Obj_HRBF& o)
{
    std::vector<Color> c(size_t(o._colors_bo->size() / 4));
    if (!c.empty()) o._colors_bo->get_data(0, o._colors_bo->size(), c.data());
    std::vector<Color> first;
    for (size_t k = 0; k < c.size(); k += 2) {
        // Both ends must agree, otherwise keeping only the first would hide a half-written line.
        EXPECT_EQ(c[k], c[k + 1]);
        first.push_back(c[k]);
    }
    return first;
}

// The tolerance is absolute and applies to each component, not to the distance between the
// vectors.
void expect_near(const Vec3_cu& a, const Vec3_cu& b, float tol)
{
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

// Colour of a sample that is not selected.
const Color g_blue(0, 0, 1, 1);
// Colour of a selected sample.
const Color g_yellow(1, 1, 0, 1);

// Reads the whole buffer; its size counts floats, not bytes or vertices. An empty buffer skips the
// read and gives an empty vector.
std::vector<float> read_floats(const GlBuffer_obj& b)
{
    std::vector<float> out(size_t(b.size()));
    if (!out.empty()) b.get_data(0, b.size(), out.data());
    return out;
}

/// n samples spread evenly over the unit sphere (a Fibonacci spiral), outward unit normals.
std::vector<Obj_HRBF::Sample> sphere_samples(int n)
{
    std::vector<Obj_HRBF::Sample> out;
    const double golden = M_PI * (3.0 - std::sqrt(5.0));
    for (int i = 0; i < n; ++i) {
        // Takes the middle of n slices of equal height, which have equal area on a sphere. For n =
        // 30, z runs from 29/30 down to -29/30, so no sample lands on a pole and r stays above 0.
        const double z = 1.0 - (2.0 * i + 1.0) / n;
        const double r = std::sqrt(1.0 - z * z);
        const Vec3_cu v(float(r * std::cos(golden * i)), float(r * std::sin(golden * i)), float(z));
        // On a unit sphere about the origin the outward normal equals the position, so v serves as
        // both.
        out.emplace_back(Point_cu(v), v);
    }
    return out;
}

/// Replaces the object's samples by these, in this order.
void set_all_samples(Obj_HRBF& o, const std::vector<Obj_HRBF::Sample>& samples)
{
    // Deleting renumbers the handles, so the first one is looked up again each turn. Every
    // deletion and addition refits, which makes this slow for large sets and advances the revision
    // counter many times.
    while (o.nb_samples() > 0)
        o.delete_sample(ref_at(o, 0)->_id);
    for (const Obj_HRBF::Sample& s : samples)
        o.add_sample(s);
}

/// Everything a change of samples leaves behind, to compare two objects.
void expect_same_state(Obj_HRBF& a, Obj_HRBF& b)
{
    // A failed ASSERT returns from this helper only, not from the calling test; here it prevents
    // sb from running past the end of the shorter list.
    ASSERT_EQ(a.nb_samples(), b.nb_samples());
    auto sb = b._samples.begin();
    for (const Obj_HRBF::Sample& s : a._samples) {
        EXPECT_EQ(s._pos, sb->_pos);
        EXPECT_EQ(s._normal, sb->_normal);
        ++sb;
    }
    // Guards the indexing below: the table needs exactly one entry per sample.
    ASSERT_EQ(a._idx_to_ref.size(), size_t(a.nb_samples()));
    for (int k = 0; k < a.nb_samples(); ++k) {
        EXPECT_EQ(ref_at(a, k)->_id._idx, k);
        EXPECT_EQ(ref_at(b, k)->_id._idx, k);
        // Each table entry must lead to the very handle that stands at the same place in the list,
        // or a lookup by index would reach another sample.
        EXPECT_EQ(*a._idx_to_ref[size_t(k)], ref_at(a, k));
    }
    EXPECT_EQ(read_floats(*a._positions_bo), read_floats(*b._positions_bo));
    EXPECT_EQ(read_floats(*a._normals_bo), read_floats(*b._normals_bo));
    EXPECT_EQ(read_floats(*a._colors_bo), read_floats(*b._colors_bo));
    // The fit is compared without tolerance: the same samples in the same order must give the same
    // coefficients bit for bit, whatever edits came before.
    EXPECT_EQ(a._hrbf._node_centers, b._hrbf._node_centers);
    EXPECT_EQ(a._hrbf._alphas, b._hrbf._alphas);
    EXPECT_EQ(a._hrbf._betas, b._hrbf._betas);
    const BBox_cu ba = a.get_bbox(), bb = b.get_bbox();
    EXPECT_EQ(ba.pmin, bb.pmin);
    EXPECT_EQ(ba.pmax, bb.pmax);
}

/// Lines of the fit's singular-system warning in a captured stream.
int singular_warnings(const std::string& err)
{
    int n = 0;
    for (size_t at = err.find("is singular"); at != std::string::npos;
         at = err.find("is singular", at + 1))
        ++n;
    return n;
}

// Gives each test its own object with its default samples, and checks for GL errors afterwards.
class Edit_pick_fixture : public testing::Test
{
protected:
    void SetUp() override
    {
        Gl_test_env::make_current();
        // Borrowed from obj, which owns the picker, so it must not be deleted here.
        pick = obj._picker.get();
    }
    // Runs while obj is still alive, so it covers the GL calls of the test body but not those of
    // the object's destruction.
    void TearDown() override { EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)); }

    Data_set all()
    {
        Data_set s;
        for (Sample_ref* r : obj._samples_ref)
            s.insert(r);
        return s;
    }

    // The tests rely on its four default samples, in list order (-1, 0, 0), (0, 1, 0), (0, 0, 1)
    // and (1, 0, 0), each with its position as unit normal.
    Obj_HRBF obj;
    Obj_HRBF::Edit_pick* pick = nullptr;
};

} // namespace

TEST_F(Edit_pick_fixture, construction)
{
    EXPECT_EQ(pick->_obj_hrbf, &obj);
    EXPECT_TRUE(pick->_selected.empty());
    EXPECT_EQ(pick->_active, nullptr);
    // _picker_io is a second pointer to the object that _hrbf_io owns, so the two must stay in
    // step.
    EXPECT_EQ(pick->_picker_io, pick->_hrbf_io.get());
    EXPECT_EQ(pick->_hrbf_io->_obj_hrbf, &obj);
}

TEST_F(Edit_pick_fixture, hold_and_release_switch_the_display)
{
    pick->hold();
    EXPECT_TRUE(obj._display_samples);
    pick->release();
    EXPECT_FALSE(obj._display_samples);
}

TEST_F(Edit_pick_fixture, set_selected_colours_and_fills_the_selection)
{
    Data_set s{ref_at(obj, 1), ref_at(obj, 3)};
    pick->set_selected(s, true);
    EXPECT_EQ(pick->_selected, s);
    EXPECT_EQ(sample_colors(obj), (std::vector<Color>{g_blue, g_yellow, g_blue, g_yellow}));
    pick->set_active(ref_at(obj, 3));
    // Deselecting the active sample also clears the active handle, whereas set_selected_all(false)
    // leaves it alone.
    pick->set_selected(Data_set{ref_at(obj, 3)}, false);
    EXPECT_EQ(pick->_active, nullptr);
    EXPECT_EQ(sample_colors(obj), (std::vector<Color>{g_blue, g_yellow, g_blue, g_blue}));
}

TEST_F(Edit_pick_fixture, set_selected_all)
{
    pick->set_active(ref_at(obj, 0));
    pick->set_selected_all(true);
    EXPECT_EQ(pick->_selected, all());
    EXPECT_EQ(sample_colors(obj), std::vector<Color>(4, g_yellow));
    pick->set_selected_all(false);
    EXPECT_TRUE(pick->_selected.empty());
    EXPECT_EQ(pick->_active, ref_at(obj, 0)); // kept
    EXPECT_EQ(sample_colors(obj), std::vector<Color>(4, g_blue));
}

TEST_F(Edit_pick_fixture, deselect_all_with_nothing_selected_writes_no_colour)
{
    // Goes straight to the object, so sample 2 turns yellow while the picker's own selection stays
    // empty.
    obj.select_sample(ref_at(obj, 2)->_id, true); // disagrees with the (empty) selection
    pick->set_selected_all(false);
    // The yellow survives because only samples in the selection are recoloured; repainting them
    // all would have turned sample 2 blue.
    EXPECT_EQ(sample_colors(obj), (std::vector<Color>{g_blue, g_blue, g_yellow, g_blue}));
}

TEST_F(Edit_pick_fixture, save_load_round_trip_keeps_non_unit_normals)
{
    Sample_ref* r = ref_at(obj, 1);
    pick->transform(Data_set{r}, Transfo::scale(3.f)); // normal now of length 3
    const Obj_HRBF::Sample before = r->sample();
    Picker::Saved_frames saved;
    // A stale entry with a null handle: if it were kept, the size below would be 5 instead of 4.
    saved.emplace_back(nullptr, Transfo()); // emptied first
    pick->save_transform(all(), saved);
    ASSERT_EQ(saved.size(), 4u);
    pick->transform(all(), Transfo::rotate(Vec3_cu(1, 1, 0), 0.7f) * Transfo::scale(0.5f));
    pick->load_transform(saved);
    // Exact equality: a frame that stored a normalised normal would bring back length 1 instead of
    // 3.
    EXPECT_EQ(r->sample()._pos, before._pos);
    EXPECT_EQ(r->sample()._normal, before._normal);
    // The gradient at the sample matches the restored normal, length included, which shows that
    // loading refits the surface as well as the samples.
    expect_near(obj.gf(before._pos.to_vec3()), before._normal, 1e-2f);
}

TEST_F(Edit_pick_fixture, load_transform_with_identity_frames)
{
    // A saved frame holds the position as its origin and the normal as its x axis, so an identity
    // frame puts the sample at (0, 0, 0) with normal (1, 0, 0).
    Picker::Saved_frames v{{ref_at(obj, 0), Transfo::identity()},
                           {ref_at(obj, 2), Transfo::identity()}};
    pick->load_transform(v);
    for (int k : {0, 2}) {
        EXPECT_EQ(ref_at(obj, k)->sample()._pos, Point_cu(0, 0, 0));
        EXPECT_EQ(ref_at(obj, k)->sample()._normal, Vec3_cu(1, 0, 0));
    }
    std::vector<float> pos(12);
    obj._positions_bo->get_data(0, 12, pos.data());
    // Samples 1 and 3 were not in the saved list and keep (0, 1, 0) and (1, 0, 0).
    EXPECT_EQ(pos, (std::vector<float>{0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0}));
}

TEST_F(Edit_pick_fixture, uniform_scale_doubles_positions_and_normals)
{
    pick->transform(all(), Transfo::scale(2.f));
    int k = 0;
    for (const Obj_HRBF::Sample& s : obj._samples) {
        EXPECT_NEAR(s._pos.to_vec3().norm(), 2.f, 1e-6f) << k;
        EXPECT_NEAR(s._normal.norm(), 2.f, 1e-6f) << k;
        EXPECT_NEAR(obj.f(s._pos.to_vec3()), 0.f, 1e-3f) << k;
        ++k;
    }
    // Four samples with two line ends of three floats each.
    std::vector<float> lines(24);
    obj._normals_bo->get_data(0, 24, lines.data());
    // Sample 0: (-2, 0, 0) with the line end at (-4, 0, 0).
    EXPECT_EQ(std::vector<float>(lines.begin(), lines.begin() + 6),
              (std::vector<float>{-2, 0, 0, -4, 0, 0}));
}

TEST_F(Edit_pick_fixture, world_translation_of_a_moved_object)
{
    // The quarter turn makes world +x the local -y. The world step (2, 0, 2) is therefore (0, -2,
    // 2) locally, taking the sample from (1, 0, 0) to (1, -2, 2).
    obj._local_frame =
        Transfo::translate(Vec3_cu(3, 0, 0)) * Transfo::rotate(Vec3_cu(0, 0, 1), float(M_PI / 2));
    Sample_ref* r = ref_at(obj, 3); // local (1, 0, 0)
    const Point_cu world_before = r->frame().get_org();
    pick->transform(Data_set{r},
                    Transfo::translate(Vec3_cu(0, 0, 2)) * Transfo::translate(Vec3_cu(2, 0, 0)));
    expect_near(r->frame().get_org() - world_before, Vec3_cu(2, 0, 2), 1e-5f);
    expect_near(r->sample()._pos.to_vec3(), Vec3_cu(1, -2, 2), 1e-5f);
    expect_near(r->sample()._normal, Vec3_cu(1, 0, 0), 1e-6f);
}

TEST_F(Edit_pick_fixture, flattened_object_keeps_its_samples)
{
    // A typed scale of 0 flattens the object: a world move has no local equivalent then, and
    // must leave the samples as they were instead of making them non-finite.
    const Transfo flat_frames[] = {Transfo::scale(0.f), Transfo::scale(Vec3_cu(1, 1, 0)),
                                   Transfo::translate(Vec3_cu(3, 0, 0)) * Transfo::scale(0.f)};
    const Transfo moves[] = {Transfo::translate(Vec3_cu(1, 0, 0)),
                             Transfo::rotate(Vec3_cu(0, 0, 1), 0.5f), Transfo::scale(2.f)};
    // A copy by value, so it keeps the original samples whatever the moves do to the object's
    // list.
    const std::list<Obj_HRBF::Sample> before = obj._samples;
    for (const Transfo& frame : flat_frames) {
        obj._local_frame = frame;
        // Samples are not reset between moves, since each move must leave them as they were; a
        // change made by one would show in all later comparisons.
        for (const Transfo& move : moves) {
            pick->transform(all(), move);
            auto b = before.begin();
            for (const Obj_HRBF::Sample& s : obj._samples) {
                EXPECT_EQ(s._pos, b->_pos);
                EXPECT_EQ(s._normal, b->_normal);
                ++b;
            }
        }
    }
    obj._local_frame = Transfo::identity();
    for (const Obj_HRBF::Sample& s : obj._samples)
        EXPECT_NEAR(obj.f(s._pos.to_vec3()), 0.f, 1e-3f);
}

// A sphere stretched three times along the world x axis about its centre is an ellipsoid: the
// moved normals must be its normals, so that the refit follows it instead of bending.
TEST_F(Edit_pick_fixture, stretched_samples_refit_to_the_normals_of_the_ellipsoid)
{
    set_all_samples(obj, sphere_samples(30));
    const Vec3_cu centre(1, -2, 0.5f);
    // The samples surround the local origin, so in world space the sphere is centred on 'centre'
    // whatever the rotation.
    obj._local_frame =
        Transfo::translate(centre) * Transfo::rotate(Vec3_cu(1, 1, 0).normalized(), 0.6f);
    const Transfo g = obj.global_frame();
    // Shifts the centre to the origin, stretches x and shifts back, so the centre stays fixed.
    pick->transform(all(), Transfo::translate(centre) * Transfo::scale(Vec3_cu(3, 1, 1)) *
                               Transfo::translate(-1.f * centre));
    for (const Obj_HRBF::Sample& s : obj._samples) {
        const Vec3_cu q = (g * s._pos).to_vec3() - centre;
        EXPECT_NEAR(q.x * q.x / 9.f + q.y * q.y + q.z * q.z, 1.f, 1e-5f);
        // Gradient of x^2 / 9 + y^2 + z^2, without the common factor 2. At q = (2.12, 0.71, 0) it
        // points along (0.24, 0.71, 0), far from the direction of q itself.
        const Vec3_cu ellipsoid_normal = Vec3_cu(q.x / 9.f, q.y, q.z).normalized();
        // The fit's gradient (the frame is rigid: gradients turn as vectors do) at the sample.
        const Vec3_cu grad = (g * obj.gf(s._pos.to_vec3())).normalized();
        // Both vectors have unit length, so the dot product is the cosine of their angle, which
        // must stay under 0.01 radian.
        EXPECT_GT(grad.dot(ellipsoid_normal), std::cos(1e-2f)) << q.x << " " << q.y << " " << q.z;
        EXPECT_NEAR(obj.f(s._pos.to_vec3()), 0.f, 1e-3f);
    }
}

// A typed scale of 0 flattens the samples; a move beyond the float range would put them at
// infinity for good. No non-finite value may reach the samples or the fit.
TEST_F(Edit_pick_fixture, moves_that_flatten_or_overflow_leave_finite_samples)
{
    const struct
    {
        Transfo move;
        bool moves; // false: every sample stays as it was
    } cases[] = {
        {Transfo::scale(Vec3_cu(0, 1, 1)), true},
        {Transfo::scale(0.f), true},
        {Transfo::translate(Vec3_cu(2e38f, 0, 0)) * Transfo::scale(2e38f), false},
    };
    for (const auto& c : cases) {
        // Starts each case from a fresh sphere, because the previous one may have left the samples
        // flat.
        set_all_samples(obj, sphere_samples(12));
        const std::list<Obj_HRBF::Sample> before = obj._samples;
        testing::internal::CaptureStderr();
        pick->transform(all(), c.move);
        testing::internal::GetCapturedStderr(); // a flat set may well be singular
        auto b = before.begin();
        for (const Obj_HRBF::Sample& s : obj._samples) {
            EXPECT_TRUE(s._pos.is_finite() && s._normal.is_finite());
            if (!c.moves) {
                EXPECT_EQ(s._pos, b->_pos);
                EXPECT_EQ(s._normal, b->_normal);
            }
            ++b;
        }
        EXPECT_TRUE(obj._hrbf._alphas.allFinite());
        EXPECT_TRUE(obj._hrbf._betas.allFinite());
        // The buffer also holds line ends, which are computed from position and normal and could
        // overflow even where both are finite.
        for (const float v : read_floats(*obj._normals_bo))
            EXPECT_TRUE(std::isfinite(v));
    }
}

TEST_F(Edit_pick_fixture, remove_deletes_handles_and_renumbers)
{
    Sample_ref* keep0 = ref_at(obj, 0);
    Sample_ref* keep2 = ref_at(obj, 2);
    Data_set gone{ref_at(obj, 1), ref_at(obj, 3)};
    // Mixes a doomed and a surviving sample, to show that removal drops just the deleted handle
    // from the selection.
    pick->set_selected(Data_set{ref_at(obj, 1), keep0}, true);
    pick->set_active(ref_at(obj, 1));
    pick->remove(gone);
    EXPECT_EQ(pick->_active, nullptr);
    EXPECT_EQ(pick->_selected, Data_set{keep0}); // no dangling handle left
    ASSERT_EQ(obj.nb_samples(), 2);
    // Survivors keep their handle objects, so pointers held elsewhere stay valid; only the index
    // inside changes, here from 2 to 1 for keep2.
    EXPECT_EQ(ref_at(obj, 0), keep0);
    EXPECT_EQ(ref_at(obj, 1), keep2);
    EXPECT_EQ(keep0->_id._idx, 0);
    EXPECT_EQ(keep2->_id._idx, 1);
    EXPECT_EQ(keep2->sample()._pos, Point_cu(0, 0, 1));
    EXPECT_EQ(obj._positions_bo->size(), 6);
}

TEST_F(Edit_pick_fixture, remove_ignores_other_elements)
{
    // An element whose type is not a sample: removal must skip it without touching the object.
    struct Other : public Data
    {
        Transfo frame() const override { return Transfo(); }
        EData::Data_t type_data() const override { return EData::OBJECT; }
        Data* clone() const override { return nullptr; }
    } other;
    const uint64_t before = obj.revision();
    pick->remove(Data_set{&other});
    EXPECT_EQ(obj.nb_samples(), 4);
    pick->remove(Data_set());
    EXPECT_EQ(obj.revision(), before); // nothing deleted, nothing refitted
}

// Each fit costs O(N^3): deleting k samples must refit once, and end exactly where deleting
// them one at a time would.
TEST_F(Edit_pick_fixture, remove_of_many_samples_refits_once_with_the_same_final_state)
{
    const std::vector<Obj_HRBF::Sample> samples = sphere_samples(40);
    Obj_HRBF one_by_one;
    // Filled before obj, so that the latest refit, and with it the highest revision, belongs to
    // obj.
    set_all_samples(one_by_one, samples);
    set_all_samples(obj, samples);
    // Every third sample stays; some of either kind are selected, a doomed one is active.
    Data_set doomed, kept_selected;
    std::vector<int> doomed_at;
    // Of 40 samples, the 14 at multiples of 3 stay and 26 go. The 7 at multiples of 6 stay and are
    // also selected.
    for (int k = 0; k < obj.nb_samples(); ++k) {
        if (k % 3 == 0) {
            if (k % 2 == 0) kept_selected.insert(ref_at(obj, k));
        } else {
            doomed.insert(ref_at(obj, k));
            doomed_at.push_back(k);
        }
    }
    Data_set selected = kept_selected;
    selected.insert(ref_at(obj, 1));
    pick->set_selected(selected, true);
    pick->set_active(ref_at(obj, 1));

    // Revisions are numbers from one process-wide counter, one per refit: obj refitted last, so
    // the refits that follow count from its revision.
    const uint64_t before = obj.revision();
    pick->remove(doomed);
    EXPECT_EQ(obj.revision() - before, 1u);
    EXPECT_EQ(pick->_active, nullptr);
    EXPECT_EQ(pick->_selected, kept_selected);
    EXPECT_EQ(obj.nb_samples(), 40 - int(doomed_at.size()));
    // Blue for all 14 survivors, including the 7 still in the selection.
    EXPECT_EQ(sample_colors(obj), std::vector<Color>(size_t(obj.nb_samples()), g_blue));

    // The same samples deleted one at a time, last first so that the positions still hold.
    const uint64_t before_k = obj.revision();
    for (auto k = doomed_at.rbegin(); k != doomed_at.rend(); ++k)
        one_by_one.delete_sample(ref_at(one_by_one, *k)->_id);
    EXPECT_EQ(one_by_one.revision() - before_k, uint64_t(doomed_at.size()));
    expect_same_state(obj, one_by_one);
    for (const Obj_HRBF::Sample& s : obj._samples)
        EXPECT_NEAR(obj.f(s._pos.to_vec3()), 0.f, 1e-3f);
}

// The fit warns of a singular system: only the final fit may, since it is the only one made.
TEST_F(Edit_pick_fixture, remove_warns_only_when_the_final_fit_is_singular)
{
    // Deleting one at a time down to 0 would pass through a single sample, whose fit warns as the
    // second case shows. Expecting no warning for 0 kept therefore rules out intermediate fits.
    const struct
    {
        int kept; // of the four samples, the first 'kept' stay
        int warnings;
    } cases[] = {{0, 0}, {1, 1}, {2, 0}};
    for (const auto& c : cases) {
        // Each case needs all four default samples again, so it uses its own object rather than
        // the fixture's.
        Obj_HRBF o;
        Data_set doomed;
        for (int k = c.kept; k < 4; ++k)
            doomed.insert(ref_at(o, k));
        testing::internal::CaptureStderr();
        o._picker->remove(doomed);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(o.nb_samples(), c.kept);
        EXPECT_EQ(singular_warnings(err), c.warnings) << c.kept << " kept:\n" << err;
    }
}

TEST_F(Edit_pick_fixture, operations_refuse_other_elements)
{
    struct Other : public Data
    {
        Transfo frame() const override { return Transfo(); }
        EData::Data_t type_data() const override { return EData::OBJECT; }
        Data* clone() const override { return nullptr; }
    } other;
    // The death statement runs in a child process, so obj and pick survive for the next one. The
    // pattern wants the function's name followed by the failed condition, so renaming either
    // breaks the match.
    EXPECT_DEATH(pick->transform(Data_set{&other}, Transfo()), "transform.*is_sample\\(d\\)");
    Picker::Saved_frames saved;
    EXPECT_DEATH(pick->save_transform(Data_set{&other}, saved), "save_transform.*is_sample\\(d\\)");
    EXPECT_DEATH(pick->load_transform(Picker::Saved_frames{{&other, Transfo()}}),
                 "load_transform.*is_sample\\(p.first\\)");
    // The check behind set_selected reports from select_func, so that name is the one expected.
    EXPECT_DEATH(pick->set_selected(Data_set{&other}, true), "select_func.*is_sample\\(d\\)");
}

// -----------------------------------------------------------------------------
// Picking through the id frame buffer

namespace {

// Adds a 64 by 64 id buffer and a camera at z = 10 looking down -z, so x and y of the default
// samples spread over the image.
class Select_fixture : public Edit_pick_fixture
{
protected:
    void SetUp() override
    {
        // Must come first: it makes the GL context current, which creating the frame buffer needs.
        Edit_pick_fixture::SetUp();
        fbo = new GlPick_FBO(k_size, k_size);
        cam.set_viewport(0, 0, k_size, k_size);
        cam.set_pos(Vec3_cu(0, 0, 10));
        cam.set_dir(Vec3_cu(0, 0, -1));
        // Whatever the last frame left: select must not rely on it.
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // A box of half-width 0.01 that would leave the samples out of view, so a pick succeeds
        // only if select sets its own projection from the camera.
        glOrtho(-0.01, 0.01, -0.01, 0.01, -0.01, 0.01);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }
    void TearDown() override
    {
        // Freed before the base class checks for GL errors, so that the check covers this deletion
        // too.
        delete fbo;
        Edit_pick_fixture::TearDown();
    }

    // The pixel (y from the top) where a world point is drawn.
    Vec2i_cu pixel_of(const Point_cu& world) const
    {
        const Point_cu w = cam.project(world);
        // The projected y counts from the bottom and pixel rows from the top: y = 0.5 becomes row
        // 63 and y = 63.5 becomes row 0.
        return Vec2i_cu(int(w.x), k_size - 1 - int(w.y));
    }

    // The hit of a pick at a pixel: the sample's index in list order, or -1.
    int pick_at(const Vec2i_cu& px)
    {
        // Starts with a stale handle, so a miss that failed to empty the set would show up as a
        // mismatch with the returned flag.
        Data_set res{ref_at(obj, 0)}; // emptied by select
        const bool hit = pick->select(res, px, Picker::Params{cam, fbo});
        EXPECT_EQ(hit, !res.empty());
        if (!hit) return -1;
        EXPECT_EQ(res.size(), 1u);
        int k = 0;
        for (Sample_ref* r : obj._samples_ref) {
            if (r == *res.begin()) return k;
            ++k;
        }
        ADD_FAILURE() << "hit is no handle of the object";
        // Neither an index nor the -1 of a miss, so the caller's comparison fails as well.
        return -2;
    }

    static const int k_size = 64;
    // Owned by the fixture: created in SetUp and deleted in TearDown.
    GlPick_FBO* fbo = nullptr;
    Camera cam;
};

} // namespace

TEST_F(Select_fixture, select_where_each_sample_is_drawn)
{
    // Sample 2 lies on the view axis with its normal line pointing at the camera, so its point and
    // line share the central pixel.
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(pick_at(pixel_of(ref_at(obj, k)->frame().get_org())), k) << k;
}

TEST_F(Select_fixture, select_on_a_normal_line)
{
    // A normal line runs from the position to position plus normal, here from x = -1 to -2, so
    // -1.6 is on the line and clear of the point.
    EXPECT_EQ(pick_at(pixel_of(Point_cu(-1.6f, 0, 0))), 0); // line of (-1, 0, 0)
    EXPECT_EQ(pick_at(pixel_of(Point_cu(0, 1.7f, 0))), 1);  // line of (0, 1, 0)
}

TEST_F(Select_fixture, select_on_the_background)
{
    EXPECT_EQ(pick_at(Vec2i_cu(2, 2)), -1);
    EXPECT_EQ(pick_at(Vec2i_cu(k_size - 3, k_size - 3)), -1);
}

TEST_F(Select_fixture, select_follows_the_object_frame)
{
    obj._local_frame = Transfo::translate(Vec3_cu(0, 2.f, 0));
    // Sample 3 moves from (1, 0, 0) to (1, 2, 0); its old place must then be empty, or the pick
    // would be ignoring the frame.
    EXPECT_EQ(pick_at(pixel_of(Point_cu(1.f, 2.f, 0))), 3);
    EXPECT_EQ(pick_at(pixel_of(Point_cu(1.f, 0, 0))), -1);
}

TEST_F(Select_fixture, select_restores_state)
{
    float proj_before[16], proj_after[16];
    glGetFloatv(GL_PROJECTION_MATRIX, proj_before);
    // A static flag shared by all objects, so a pick that left it changed would affect later
    // drawing.
    Obj::_use_shader = true;
    pick_at(Vec2i_cu(2, 2));
    EXPECT_TRUE(Obj::_use_shader);
    glGetFloatv(GL_PROJECTION_MATRIX, proj_after);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(proj_before[i], proj_after[i]);
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
    GLfloat width = 0.f;
    glGetFloatv(GL_LINE_WIDTH, &width);
    EXPECT_EQ(width, 1.f);
}

TEST_F(Select_fixture, select_after_removal_names_the_renumbered_sample)
{
    // Read before the removal, while index 3 still exists; afterwards the same sample is found at
    // index 2.
    const Point_cu last = ref_at(obj, 3)->frame().get_org();
    pick->remove(Data_set{ref_at(obj, 1)});
    EXPECT_EQ(pick_at(pixel_of(last)), 2);
}
