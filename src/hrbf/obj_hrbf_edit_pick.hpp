#pragma once

#include "hrbf/obj_hrbf.hpp"
#include "scene_tree/picker.hpp"
#include "utils/mat3_cu.hpp"
#include "utils/vec3_cu.hpp"

#include <memory>

class Obj_hrbf_io;

/// The picker over the samples of one HRBF object: picks the sample under the mouse through the
/// viewport's id frame buffer, colours samples as selected, moves them by world-space transforms,
/// records and restores them, and deletes them. Its elements are Sample_ref handles. Its event
/// hook (an Obj_hrbf_io) adds samples with the mouse.
class Obj_HRBF::Edit_pick : public Picker
{
public:
    explicit Edit_pick(Obj_HRBF* obj);
    ~Edit_pick() override;

    Edit_pick(const Edit_pick&) = delete;
    Edit_pick& operator=(const Edit_pick&) = delete;

    /// Applies the world-space tr to every sample of the set (one refit for all of them). A move
    /// that would make a sample non-finite leaves every sample as it was.
    void transform(const Data_set& set, const Transfo& tr) override;
    /// Records each sample exactly (position and normal as they are), see saved_frame().
    void save_transform(const Data_set& set, Saved_frames& out) override;
    /// Puts each recorded sample back (one refit for all of them).
    void load_transform(const Saved_frames& v) override;
    /// The sample drawn under the pixel (y from the top), through params.pick_fbo.
    bool select(Data_set& set, const Vec2i_cu& pos, const Params& params) override;
    void set_selected(const Data_set& set, bool state) override;
    void set_selected_all(bool state) override;
    void paste(Data_set_copy&) override {}
    /// Deletes the samples and their handles; the object rebuilds its buffers and refits once.
    void remove(const Data_set& set) override;
    void set_parent(const Data_set&, Data*) override {}
    /// Holds the object's fit: the moves and restores of one user action refit it once.
    void begin_changes() override;
    void end_changes() override;
    /// Shows the samples.
    void hold() override;
    /// Hides the samples.
    void release() override;

    // -------------------------------------------------------------------------
    /// @name Pure helpers (no GL context needed)
    // -------------------------------------------------------------------------
    /// The world-space tr seen in the frame g of the object: g^-1 * tr * g.
    static Transfo local_transform(const Transfo& g, const Transfo& tr);
    /// s moved by m: the position as a point, the normal by transformed_normal() of m's 3 by 3
    /// block.
    static Sample transformed(const Sample& s, const Transfo& m);
    /// A normal n of a surface moved by the 3 by 3 block a, such that it stays perpendicular to
    /// the moved surface: the direction of a^-T n, the length |a n| (a scale changes the
    /// gradient the fit imposes there). Rotations, mirrors and uniform scales (to rounding)
    /// give a n exactly.
    /// A block that flattens space along an axis (a typed scale of 0) has no inverse: the
    /// direction is then the one a^-T n tends to as that axis shrinks to 0, and where even that
    /// is undefined (n with no part along the flattened axis, or a block flat along two axes) n
    /// keeps its own direction. Finite input gives no NaN.
    static Vec3_cu transformed_normal(const Mat3_cu& a, const Vec3_cu& n);
    /// The block is a rotation, a mirror or a uniform scale, to rounding (columns orthogonal and
    /// of one length): it keeps every normal's direction.
    static bool is_conformal(const Mat3_cu& a);
    /// A frame that holds s exactly: origin the position, first column the normal as it is (its
    /// length included), the other two columns completing the sample's basis.
    static Transfo saved_frame(const Sample& s);
    /// The sample a frame holds: position its origin, normal its first column (not normalised).
    /// The identity gives the local origin with the normal (1, 0, 0).
    static Sample sample_from_frame(const Transfo& t);

    Obj_HRBF* _obj_hrbf;
    /// The same object as Picker::_picker_io, typed; owned.
    std::unique_ptr<Obj_hrbf_io> _hrbf_io;
};
