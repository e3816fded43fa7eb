/*
 * Keeps an editable set of oriented samples, the implicit surface fitted to them and the OpenGL
 * buffers that display them. Samples and their handles live in two parallel lists: adding or
 * deleting rebuilds indices, buffers and fit, while moving or recolouring writes just the buffer
 * entries concerned. Every change to the samples ends in update_hrbf_evaluator(), which refits at
 * once or, under hold_fit(), leaves the work to the last release_fit(). A refit takes a new
 * revision and drops the cached box, which get_bbox() recomputes on demand. Evaluation reads the
 * fit without a lock, so it must not overlap a refit.
 */
#include "hrbf/obj_hrbf.hpp"

#include "hrbf/hrbf_obbox.hpp"
#include "hrbf/obj_hrbf_edit_pick.hpp"
#include "hrbf/sample_ref.hpp"
#include "utils/gl_utils/glassert.hpp"
#include "utils/gl_utils/glbuffer_obj.hpp"
#include "utils/gl_utils/glsave.hpp"
#include "utils/mat3_cu.hpp"

#include <atomic>
#include <algorithm>
#include <cassert>

// The buffers are filled straight from these types: they must be packed floats.
static_assert(sizeof(Vec3_cu) == 3 * sizeof(float), "Vec3_cu must be three packed floats");
static_assert(sizeof(Color) == 4 * sizeof(float), "Color must be four packed floats");

namespace {

Obj_HRBF::Fit::Vector to_fit(const Vec3_cu& v)
{
    return Obj_HRBF::Fit::Vector(v.x, v.y, v.z);
}

Vec3_cu from_fit(const Obj_HRBF::Fit::Vector& v)
{
    return Vec3_cu(v(0), v(1), v(2));
}

// Shared by all objects, so that an object created where a deleted one lived never takes up its
// numbers.
uint64_t next_revision()
{
    static std::atomic<uint64_t> last(0);
    // The first number given out is 1, which leaves 0 free to mean an untracked surface. The
    // atomic increment keeps the numbers distinct across threads.
    return ++last;
}

} // namespace

Obj_HRBF::Obj_HRBF()
    : Obj(), _color_unselected(0.f, 0.f, 1.f, 1.f), _color_selected(1.f, 1.f, 0.f, 1.f),
      _normal_length(1.f), _line_width(2.f), _point_size(5.f), _display_samples(false),
      _bbox_valid(false), _revision(0)
{
    _render_mode = EObj::IMPLICIT;
    _picker = std::make_unique<Edit_pick>(this);
    _normals_bo = std::make_unique<GlBuffer_obj>(GL_ARRAY_BUFFER);
    _positions_bo = std::make_unique<GlBuffer_obj>(GL_ARRAY_BUFFER);
    _colors_bo = std::make_unique<GlBuffer_obj>(GL_ARRAY_BUFFER);

    // Four samples whose positions are their own normals.
    const Vec3_cu initial[4] = {Vec3_cu(-1.f, 0.f, 0.f), Vec3_cu(0.f, 1.f, 0.f),
                                Vec3_cu(0.f, 0.f, 1.f), Vec3_cu(1.f, 0.f, 0.f)};
    for (const Vec3_cu& v : initial)
        _samples.push_back(Sample(Point_cu(v), v));
    // A handle has to exist before it has a place in _samples_ref, so it starts with end() and -1.
    // The insertion then supplies its own iterator, and update_gl_buffers() its index.
    for (auto it = _samples.begin(); it != _samples.end(); ++it) {
        Samp_id id{it, _samples_ref.end(), -1};
        Sample_ref* ref = new Sample_ref(this, id);
        ref->_id._it_ref = _samples_ref.insert(_samples_ref.end(), ref);
    }
    update_gl_buffers();
}

Obj_HRBF::~Obj_HRBF()
{
    // In the order they were made: the picker, then the normals, positions and colours.
    _picker.reset();
    _normals_bo.reset();
    _positions_bo.reset();
    _colors_bo.reset();
    for (Sample_ref* r : _samples_ref)
        delete r;
}

// -----------------------------------------------------------------------------

float Obj_HRBF::f(const Vec3_cu& p) const
{
    return _hrbf.eval(to_fit(p));
}

Vec3_cu Obj_HRBF::gf(const Vec3_cu& p) const
{
    return from_fit(_hrbf.grad(to_fit(p)));
}

float Obj_HRBF::fngf(const Vec3_cu& p, Vec3_cu& gf) const
{
    const Fit::Vector x = to_fit(p);
    // The point was copied into x first, so p and gf may be the same object.
    gf = from_fit(_hrbf.grad(x));
    return _hrbf.eval(x);
}

BBox_cu Obj_HRBF::get_bbox() const
{
    // The lock is held through the computation: concurrent callers wait for one march over the fit
    // instead of each running their own.
    std::lock_guard<std::mutex> lock(_bbox_mutex);
    if (!_bbox_valid) {
        // The box encloses the 0.5 level, not the 0 level on which the samples lie. Without nodes
        // in the fit it is the empty box.
        _bbox = compute_obbox(_hrbf, 0.5f, Transfo::identity())._bb;
        _bbox_valid = true;
    }
    return _bbox;
}

// -----------------------------------------------------------------------------

Sample_ref* Obj_HRBF::add_sample(const Sample& s)
{
    // Sample and handle are both appended at the end, which keeps the two lists in the same order;
    // update_gl_buffers() pairs them by position.
    const auto it = _samples.insert(_samples.end(), s);
    Sample_ref* ref = new Sample_ref(this, Samp_id{it, _samples_ref.end(), -1});
    ref->_id._it_ref = _samples_ref.insert(_samples_ref.end(), ref);
    update_gl_buffers();
    return ref;
}

void Obj_HRBF::delete_sample(Samp_id id)
{
    delete_samples(std::vector<Samp_id>{id});
}

// Each id must be live and appear once, since its handle and both list nodes are destroyed here.
// The rebuild then renumbers the survivors: deleting index 1 of 4 turns 2 and 3 into 1 and 2, so
// indices kept from before are stale.
void Obj_HRBF::delete_samples(const std::vector<Samp_id>& ids)
{
    if (ids.empty()) return;
    // The ids are copies: the handles that hold the originals are deleted here. Erasing list
    // nodes leaves the other ids' iterators valid.
    for (const Samp_id& id : ids) {
        // The handle goes first, because it is reached through the list node erased next.
        delete *id._it_ref;
        _samples_ref.erase(id._it_ref);
        _samples.erase(id._it_sample);
    }
    update_gl_buffers();
}

void Obj_HRBF::set_sample(const Samp_id& id, const Sample& s)
{
    set_samples(std::vector<std::pair<Samp_id, Sample>>{{id, s}});
}

void Obj_HRBF::set_samples(const std::vector<std::pair<Samp_id, Sample>>& changes)
{
    // Putting back placements that never moved (a keyboard move starting) changes nothing: no
    // upload and no refit, which costs O(N^3).
    const bool unchanged =
        std::all_of(changes.begin(), changes.end(), [](const std::pair<Samp_id, Sample>& c) {
            const Sample& now = *c.first._it_sample;
            return now._pos == c.second._pos && now._normal == c.second._normal;
        });
    // An empty list of changes also counts as unchanged and stops here, before any buffer is
    // mapped.
    if (unchanged) return;
    Vec3_cu* positions = nullptr;
    Vec3_cu* lines = nullptr;
    _positions_bo->map_to(positions, GL_WRITE_ONLY);
    _normals_bo->map_to(lines, GL_WRITE_ONLY);
    for (const auto& c : changes) {
        *c.first._it_sample = c.second;
        write_sample_entries(c.first._idx, c.second, positions, lines);
    }
    _normals_bo->unmap();
    _positions_bo->unmap();
    _positions_bo->unbind();
    // The intermediate fits would never be seen: one refit for all the changes.
    update_hrbf_evaluator();
}

// Must keep the layout of fill_arrays(): sample 3 owns positions[3] and the segment lines[6] to
// lines[7], from the sample to the tip of its scaled normal.
void Obj_HRBF::write_sample_entries(int idx, const Sample& s, Vec3_cu* positions,
                                    Vec3_cu* lines) const
{
    assert(idx >= 0 && idx < nb_samples());
    positions[idx] = s._pos.to_vec3();
    lines[2 * idx] = s._pos.to_vec3();
    lines[2 * idx + 1] = (s._pos + s._normal * _normal_length).to_vec3();
}

void Obj_HRBF::fill_arrays(const std::list<Sample>& samples, float normal_length,
                           const Color& color, std::vector<Vec3_cu>& positions,
                           std::vector<Vec3_cu>& lines, std::vector<Color>& colors)
{
    const size_t n = samples.size();
    positions.assign(n, Vec3_cu());
    lines.assign(2 * n, Vec3_cu());
    colors.assign(2 * n, Color(0.f, 0.f, 0.f, 1.f));
    size_t k = 0;
    for (const Sample& s : samples) {
        positions[k] = s._pos.to_vec3();
        lines[2 * k] = s._pos.to_vec3();
        lines[2 * k + 1] = (s._pos + s._normal * normal_length).to_vec3();
        colors[2 * k] = color;
        colors[2 * k + 1] = color;
        ++k;
    }
}

void Obj_HRBF::update_gl_buffers()
{
    std::vector<Vec3_cu> positions, lines;
    std::vector<Color> colors;
    // Every sample gets the unselected colour, so a rebuild wipes any selection colours; a
    // selection that outlives it has to be coloured again.
    fill_arrays(_samples, _normal_length, _color_unselected, positions, lines, colors);
    assert(_samples_ref.size() == _samples.size());
    const int n = nb_samples();
    _idx_to_ref.resize(n);
    int k = 0;
    for (auto it = _samples_ref.begin(); it != _samples_ref.end(); ++it, ++k) {
        (*it)->_id._idx = k;
        _idx_to_ref[k] = it;
    }
    // Sizes count floats, not elements: 4 samples give 12 for the positions, 24 for the segment
    // ends and 32 for two RGBA colours each.
    _positions_bo->set_data(3 * n, positions.data(), GL_STATIC_DRAW);
    _normals_bo->set_data(6 * n, lines.data(), GL_STATIC_DRAW);
    _colors_bo->set_data(8 * n, colors.data(), GL_STATIC_DRAW);
    update_hrbf_evaluator();
}

void Obj_HRBF::update_hrbf_evaluator()
{
    // While held, the old fit, revision and box stay together and still agree with each other,
    // though the sample buffers already show the new placements.
    if (_fit_holds > 0) {
        _fit_due = true;
        return;
    }
    std::vector<Fit::Vector> points, normals;
    points.reserve(_samples.size());
    normals.reserve(_samples.size());
    for (const Sample& s : _samples) {
        points.push_back(to_fit(s._pos.to_vec3()));
        normals.push_back(to_fit(s._normal));
    }
    _hrbf.hermite_fit(points, normals);
    _revision = next_revision();
    // The mutex guards the cached box and its flag, not the fit replaced above.
    std::lock_guard<std::mutex> lock(_bbox_mutex);
    _bbox_valid = false;
}

void Obj_HRBF::hold_fit()
{
    ++_fit_holds;
}

// Holds nest. With two holds and three changes between them, the first release brings the count to
// 1 and returns; the second reaches 0 and refits once. If nothing changed meanwhile, there is no
// refit.
void Obj_HRBF::release_fit()
{
    assert(_fit_holds > 0);
    if (--_fit_holds > 0 || !_fit_due) return;
    _fit_due = false;
    update_hrbf_evaluator();
}

void Obj_HRBF::select_sample(const Samp_id& id, bool state)
{
    color_samples(std::vector<int>{id._idx}, state);
}

void Obj_HRBF::color_samples(const std::vector<int>& indices, bool state)
{
    if (indices.empty()) return;
    const Color c = state ? _color_selected : _color_unselected;
    Color* colors = nullptr;
    _colors_bo->map_to(colors, GL_WRITE_ONLY);
    for (int idx : indices) {
        assert(idx >= 0 && idx < nb_samples());
        // Both ends of the normal's segment take the colour, and the point follows because
        // draw_positions() reads the first of the pair.
        colors[2 * idx] = c;
        colors[2 * idx + 1] = c;
    }
    _colors_bo->unmap();
    _colors_bo->unbind();
}

Transfo Obj_HRBF::sample_frame(const Sample& s)
{
    return Transfo(Mat3_cu::coordinate_system(s._normal), s._pos.to_vec3());
}

// -----------------------------------------------------------------------------

void Obj_HRBF::draw()
{
    if (!_display_samples) return;
    // Round points only on screen: the id and outline passes (drawn without shaders) write no
    // colour to smooth, and smoothed points in an integer id buffer stop the driver.
    GLEnabledSave point_smooth(GL_POINT_SMOOTH, true, Obj::_use_shader ? GL_TRUE : GL_FALSE);
    // With lighting and texturing off, the colours from the buffer reach the screen unaltered.
    GLEnabledSave lighting(GL_LIGHTING, true, GL_FALSE);
    GLEnabledSave texture(GL_TEXTURE_2D, true, GL_FALSE);
    GLLineWidthSave line_width(_line_width);
    GLPointSizeSave point_size(_point_size);
    glAssert(glPushMatrix());
    begin_draw_samples();
    draw_positions();
    draw_normals();
    end_draw_samples();
    glAssert(glPopMatrix());
}

void Obj_HRBF::begin_draw_samples() const
{
    glAssert(glPointSize(10.f));
    glAssert(glEnableClientState(GL_VERTEX_ARRAY));
    glAssert(glEnableClientState(GL_COLOR_ARRAY));
}

void Obj_HRBF::draw_positions() const
{
    const int size = nb_samples();
    // Two colours per sample: a stride of two makes each point take its sample's first one.
    _colors_bo->bind();
    // The error reports quote these calls as written: keep their spelling.
    // clang-format off
    glAssert(glColorPointer(4, GL_FLOAT, sizeof(Color)*2, 0));
    // clang-format on
    _positions_bo->bind();
    // With a buffer bound, the last argument is a byte offset into it, not an address. The pointer
    // call captures the buffer bound at that moment, so each bind must come just before its own
    // pointer call.
    glAssert(glVertexPointer(3, GL_FLOAT, 0, 0));
    glAssert(glDrawArrays(GL_POINTS, 0, size));
}

void Obj_HRBF::draw_normals() const
{
    const int size = nb_samples();
    _colors_bo->bind();
    // Stride 0 means tightly packed: here both colours of a sample are used, one per segment end.
    glAssert(glColorPointer(4, GL_FLOAT, 0, 0));
    _normals_bo->bind();
    glAssert(glVertexPointer(3, GL_FLOAT, 0, 0));
    // clang-format off
    glAssert(glDrawArrays(GL_LINES, 0, size*2));
    // clang-format on
}

void Obj_HRBF::end_draw_samples() const
{
    _colors_bo->unbind();
    // Set after the unbind, these null pointers detach the arrays from the sample buffers, so
    // later client-array drawing does not read them by accident.
    glAssert(glVertexPointer(3, GL_FLOAT, 0, 0));
    // clang-format off
    glAssert(glColorPointer (4, GL_FLOAT, 0, 0));
    // clang-format on
    glAssert(glDisableClientState(GL_VERTEX_ARRAY));
    glAssert(glDisableClientState(GL_COLOR_ARRAY));
}
