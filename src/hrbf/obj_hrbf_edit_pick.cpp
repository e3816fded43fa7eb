#include "hrbf/obj_hrbf_edit_pick.hpp"

#include "hrbf/obj_hrbf_io.hpp"
#include "hrbf/sample_ref.hpp"
#include "scene_tree/obj_draw_guards.hpp"
#include "utils/gl_utils/glassert.hpp"
#include "utils/gl_utils/glpick_fbo.hpp"
#include "utils/gl_utils/glprojection_save.hpp"
#include "utils/gl_utils/glsave.hpp"
#include "utils/mat3_cu.hpp"

#include <Eigen/Core>
#include <Eigen/Geometry>

#include <algorithm>
#include <cassert>
#include <cmath>

/// The object whose samples are being deleted, only while Edit_pick::remove runs (the removal
/// callback has no context argument).
static Obj_HRBF* g_remove_func_attr_obj_hrbf = nullptr;
/// The samples the removal callback has been handed, only while Edit_pick::remove runs: they are
/// deleted together afterwards, so that the object refits once, not once per sample.
static std::vector<Obj_HRBF::Samp_id>* g_remove_func_attr_ids = nullptr;

namespace {

bool is_sample(const Data* d)
{
    return d != nullptr && d->type_data() == EData::HRBF_SAMPLE;
}

void select_func(Data* d, bool state)
{
    // Each operation checks its own elements, so that a failure names the operation misused.
    assert(is_sample(d));
    Sample_ref* ref = static_cast<Sample_ref*>(d);
    ref->_obj_hrbf->select_sample(ref->_id, state);
}

void remove_func(Data* d)
{
    if (!is_sample(d)) return;
    Sample_ref* ref = static_cast<Sample_ref*>(d);
    assert(ref->_obj_hrbf == g_remove_func_attr_obj_hrbf);
    g_remove_func_attr_ids->push_back(ref->_id);
}

} // namespace

Obj_HRBF::Edit_pick::Edit_pick(Obj_HRBF* obj)
    : Picker(), _obj_hrbf(obj), _hrbf_io(std::make_unique<Obj_hrbf_io>(obj))
{
    _picker_io = _hrbf_io.get();
}

Obj_HRBF::Edit_pick::~Edit_pick()
{
    _picker_io = nullptr;
    _hrbf_io.reset();
}

// -----------------------------------------------------------------------------

Transfo Obj_HRBF::Edit_pick::local_transform(const Transfo& g, const Transfo& tr)
{
    return g.fast_invert() * tr * g;
}

Obj_HRBF::Sample Obj_HRBF::Edit_pick::transformed(const Sample& s, const Transfo& m)
{
    const Mat3_cu a = m.get_mat3();
    // A move that keeps the normal's direction moves it by m itself, the product it always had
    // (the same rounding in every build, fused multiply-adds included).
    const Vec3_cu n = is_conformal(a) ? m * s._normal : transformed_normal(a, s._normal);
    return Sample(m * s._pos, n);
}

bool Obj_HRBF::Edit_pick::is_conformal(const Mat3_cu& a)
{
    // In double: the products square the block's scale, which float could take beyond its range.
    typedef Eigen::Vector3d V;
    const V c0(a.m[0], a.m[3], a.m[6]), c1(a.m[1], a.m[4], a.m[7]), c2(a.m[2], a.m[5], a.m[8]);
    // The float block is only known to rounding: what is within 1e-6 of the largest value it
    // could have for these column lengths counts as 0.
    const double tiny = 1e-6;
    const double l0 = c0.norm(), l1 = c1.norm(), l2 = c2.norm();
    const double lmax = std::max(l0, std::max(l1, l2));
    const double bound = tiny * lmax * lmax;
    return std::fabs(c0.dot(c1)) <= bound && std::fabs(c1.dot(c2)) <= bound &&
           std::fabs(c2.dot(c0)) <= bound && std::fabs(l0 - l1) <= tiny * lmax &&
           std::fabs(l1 - l2) <= tiny * lmax;
}

Vec3_cu Obj_HRBF::Edit_pick::transformed_normal(const Mat3_cu& a, const Vec3_cu& n)
{
    // A rotation, a mirror or a uniform scale keeps a^-T n along a n: n moves exactly as the
    // block moves it.
    if (is_conformal(a)) return a * n;

    // In double: the products below square and cube the block's scale, which float could take
    // beyond its range.
    typedef Eigen::Vector3d V;
    const V c0(a.m[0], a.m[3], a.m[6]), c1(a.m[1], a.m[4], a.m[7]), c2(a.m[2], a.m[5], a.m[8]);
    const double tiny = 1e-6; // relative rounding of the float block, as in is_conformal
    const double l0 = c0.norm(), l1 = c1.norm(), l2 = c2.norm();
    const V v(n.x, n.y, n.z);
    const double length = (c0 * v.x() + c1 * v.y() + c2 * v.z()).norm();
    if (!(length > 0.0)) return Vec3_cu(0.f, 0.f, 0.f);

    // The cofactor matrix det(a) a^-T, whose columns are c1 x c2, c2 x c0 and c0 x c1, gives the
    // direction without dividing by det(a), so a flat block leads to no infinity.
    const V k0 = c1.cross(c2), k1 = c2.cross(c0), k2 = c0.cross(c1);
    V dir = k0 * v.x() + k1 * v.y() + k2 * v.z();
    const double det = c0.dot(k0);
    // A mirror (det < 0) turns the cofactor the other way from a^-T; a flat block keeps the
    // cofactor's own direction, the limit of a^-T n under a positive shrinking scale.
    if (det < -tiny * l0 * l1 * l2) dir = -dir;
    // Bound on |k0|, |k1|, |k2| together: products of two column lengths.
    const double pairs = std::sqrt(l1 * l1 * l2 * l2 + l2 * l2 * l0 * l0 + l0 * l0 * l1 * l1);
    double dir_length = dir.norm();
    if (!(dir_length > tiny * pairs * v.norm())) {
        dir = v;
        dir_length = v.norm();
    }
    const V out = dir * (length / dir_length);
    return Vec3_cu(float(out.x()), float(out.y()), float(out.z()));
}

Transfo Obj_HRBF::Edit_pick::saved_frame(const Sample& s)
{
    Transfo t = Obj_HRBF::sample_frame(s);
    t.m[0] = s._normal.x;
    t.m[4] = s._normal.y;
    t.m[8] = s._normal.z;
    return t;
}

Obj_HRBF::Sample Obj_HRBF::Edit_pick::sample_from_frame(const Transfo& t)
{
    return Sample(t.get_org(), t.x());
}

// -----------------------------------------------------------------------------

void Obj_HRBF::Edit_pick::transform(const Data_set& set, const Transfo& tr)
{
    const Transfo m = local_transform(_obj_hrbf->global_frame(), tr);
    // A flattened object (scaled by 0) has no inverse frame: the move has no local equivalent,
    // and applying it would make every sample non-finite for good.
    if (!m.is_finite()) return;
    std::vector<std::pair<Samp_id, Sample>> changes;
    changes.reserve(set.size());
    for (Data* d : set) {
        assert(is_sample(d));
        Sample_ref* ref = static_cast<Sample_ref*>(d);
        assert(ref->_obj_hrbf == _obj_hrbf);
        const Sample moved = transformed(ref->sample(), m);
        // Beyond the float range: a sample at infinity would stay there, and the fit has no
        // finite solution with it.
        if (!moved._pos.is_finite() || !moved._normal.is_finite()) return;
        changes.emplace_back(ref->_id, moved);
    }
    _obj_hrbf->set_samples(changes);
}

void Obj_HRBF::Edit_pick::save_transform(const Data_set& set, Saved_frames& out)
{
    out.clear();
    out.reserve(set.size());
    for (Data* d : set) {
        assert(is_sample(d));
        out.emplace_back(d, saved_frame(static_cast<Sample_ref*>(d)->sample()));
    }
}

void Obj_HRBF::Edit_pick::load_transform(const Saved_frames& v)
{
    std::vector<std::pair<Samp_id, Sample>> changes;
    changes.reserve(v.size());
    for (const auto& p : v) {
        assert(is_sample(p.first));
        Sample_ref* ref = static_cast<Sample_ref*>(p.first);
        assert(ref->_obj_hrbf == _obj_hrbf);
        changes.emplace_back(ref->_id, sample_from_frame(p.second));
    }
    _obj_hrbf->set_samples(changes);
}

bool Obj_HRBF::Edit_pick::select(Data_set& set, const Vec2i_cu& pos, const Params& params)
{
    assert(params.pick_fbo != nullptr);
    Use_shader_guard no_shader(false);
    const Transfo tr = _obj_hrbf->global_frame();
    const Transfo eye = params.camera.get_eye_transfo();
    const Transfo proj = params.camera.get_proj_transfo();

    Transfo mvp = (proj * eye * tr).transpose();
    {
        // Both matrices are loaded here.
        GLProjectionSave projection(proj.transpose().m);
        glAssert(glPushMatrix());
        // clang-format off
        glAssert(glLoadMatrixf( (eye * tr).transpose().m ));
        // clang-format on

        params.pick_fbo->begin(pos.x, pos.y, mvp.m);
        {
            GLEnabledSave color_material(GL_COLOR_MATERIAL, true, GL_FALSE);
            GLEnabledSave point_smooth(GL_POINT_SMOOTH, true, GL_FALSE);
            GLEnabledSave lighting(GL_LIGHTING, true, GL_FALSE);
            GLEnabledSave texture(GL_TEXTURE_2D, true, GL_FALSE);
            GLLineWidthSave line_width(10.f * _obj_hrbf->_line_width);
            GLPointSizeSave point_size(10.f * _obj_hrbf->_point_size);
            // Point k and line k are both sample k: the primitive id alone names the sample.
            _obj_hrbf->begin_draw_samples();
            params.pick_fbo->set_name(0);
            _obj_hrbf->draw_positions();
            params.pick_fbo->set_name(1);
            _obj_hrbf->draw_normals();
            _obj_hrbf->end_draw_samples();
        }
        glAssert(glMatrixMode(GL_MODELVIEW));
        glAssert(glPopMatrix());
    }

    const GlPick_FBO::Ids ids = params.pick_fbo->end();
    const int id = ids._prim_id;
    assert(id > -2);
    assert(id < (int)_obj_hrbf->_samples_ref.size());
    set.clear();
    if (id < 0) return false;
    set.insert(*_obj_hrbf->_idx_to_ref[id]);
    return true;
}

void Obj_HRBF::Edit_pick::set_selected(const Data_set& set, bool state)
{
    set_selected_fun(set, state, select_func);
}

void Obj_HRBF::Edit_pick::set_selected_all(bool state)
{
    if (!state) {
        if (_selected.empty()) return;
        _selected.clear();
    }
    std::vector<int> all;
    all.reserve(_obj_hrbf->_samples_ref.size());
    for (Sample_ref* ref : _obj_hrbf->_samples_ref) {
        all.push_back(ref->_id._idx);
        if (state) _selected.insert(ref);
    }
    // One mapping of the colour buffer for all the samples.
    _obj_hrbf->color_samples(all, state);
}

void Obj_HRBF::Edit_pick::remove(const Data_set& set)
{
    std::vector<Samp_id> ids;
    ids.reserve(set.size());
    g_remove_func_attr_obj_hrbf = _obj_hrbf;
    g_remove_func_attr_ids = &ids;
    // Every handle leaves the selection and the active element before it is deleted.
    remove_fun(set, remove_func);
    g_remove_func_attr_obj_hrbf = nullptr;
    g_remove_func_attr_ids = nullptr;
    _obj_hrbf->delete_samples(ids);
}

void Obj_HRBF::Edit_pick::begin_changes()
{
    _obj_hrbf->hold_fit();
}

void Obj_HRBF::Edit_pick::end_changes()
{
    _obj_hrbf->release_fit();
}

void Obj_HRBF::Edit_pick::hold()
{
    _obj_hrbf->_display_samples = true;
    // An N press or release seen while another picker was current is stale.
    _hrbf_io->_is_n_pressed = false;
}

void Obj_HRBF::Edit_pick::release()
{
    _obj_hrbf->_display_samples = false;
    _hrbf_io->_is_n_pressed = false;
}
