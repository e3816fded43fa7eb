#pragma once

#include "hrbf/hrbf_core/hrbf_core.hpp"
#include "hrbf/hrbf_core/rbf_pow3.hpp"
#include "hrbf/node_implicit_surface.hpp"
#include "scene_tree/obj.hpp"
#include "utils/bbox_cu.hpp"
#include "utils/color.hpp"
#include "utils/point_cu.hpp"
#include "utils/transfo.hpp"
#include "utils/vec3_cu.hpp"

#include <list>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

class GlBuffer_obj;
class Sample_ref;

/// Scene object whose shape is the zero level set of a Hermite RBF fitted to a list of oriented
/// samples (in the object's local frame). The samples are mirrored in three array buffers for
/// drawing and picking, each has a selectable handle (Sample_ref), and the function is refitted
/// after every change. The object owns its picker over the samples (Edit_pick).
///
/// Construction creates buffer objects: an OpenGL context must be current.
class Obj_HRBF : public Obj, public Node_implicit_surface
{
public:
    typedef HRBF_fit<float, 3, Rbf_pow3<float>> Fit;

    /// One oriented sample; the normal has any length (it is the gradient the fit imposes).
    struct Sample
    {
        Sample() : _pos(), _normal() {}
        Sample(const Point_cu& pos, const Vec3_cu& normal) : _pos(pos), _normal(normal) {}
        Point_cu _pos;
        Vec3_cu _normal;
    };

    /// Where one sample lives: its list nodes and its index in the three buffers (-1 until the
    /// buffers are first rebuilt).
    struct Samp_id
    {
        std::list<Sample>::iterator _it_sample;
        std::list<Sample_ref*>::iterator _it_ref;
        int _idx;
    };

    class Edit_pick;

    Obj_HRBF();
    ~Obj_HRBF() override;

    Obj_HRBF(const Obj_HRBF&) = delete;
    Obj_HRBF& operator=(const Obj_HRBF&) = delete;

    Data* clone() const override { return nullptr; }
    /// Draws the samples (points and normal lines) while the picker is held; nothing otherwise.
    void draw() override;
    EObj::Obj_t type_object() const override { return EObj::HRBF; }

    // -------------------------------------------------------------------------
    /// @name Implicit surface (local coordinates); f, gf and fngf only read the fit
    // -------------------------------------------------------------------------
    float f(const Vec3_cu& p) const override;
    Vec3_cu gf(const Vec3_cu& p) const override;
    float fngf(const Vec3_cu& p, Vec3_cu& gf) const override;
    /// Box of the 0.5 level, kept until the fit changes. Empty when there are no samples.
    /// GUI thread only (like every mutation).
    BBox_cu get_bbox() const override;
    /// A new process-wide number at every refit.
    uint64_t revision() const override { return _revision; }

    // -------------------------------------------------------------------------
    /// @name Samples
    // -------------------------------------------------------------------------
    /// Appends s, rebuilds the buffers (every sample back to unselected) and refits.
    Sample_ref* add_sample(const Sample& s);
    /// Deletes the sample and its handle, rebuilds the buffers and refits.
    void delete_sample(Samp_id id);
    /// Deletes several distinct samples of this object and their handles, then rebuilds the
    /// buffers and refits once: the state that deleting them one by one ends in, without the
    /// intermediate fits (each costs O(N^3)).
    void delete_samples(const std::vector<Samp_id>& ids);
    /// Overwrites one sample, updates its buffer entries in place and refits.
    void set_sample(const Samp_id& id, const Sample& s);
    /// Overwrites several samples with one buffer mapping and a single refit at the end.
    void set_samples(const std::vector<std::pair<Samp_id, Sample>>& changes);
    /// Rebuilds the three buffers and the handle indices from the lists, then refits.
    void update_gl_buffers();
    /// Refits the function to the samples in list order; while the fit is held, only notes that
    /// a refit is due.
    void update_hrbf_evaluator();
    /// Between hold_fit() and the matching release_fit() the samples change without a refit:
    /// the last release refits once when any change asked for it (several changes of one user
    /// action cost one fit). Holds nest. Until then f, gf and get_bbox answer from the last fit,
    /// whose revision they keep.
    void hold_fit();
    void release_fit();
    void select_sample(const Samp_id& id, bool state);
    /// Writes the colour for state into the colour entries of the given buffer indices (one
    /// buffer mapping for all).
    void color_samples(const std::vector<int>& indices, bool state);

    int nb_samples() const { return int(_samples.size()); }

    // -------------------------------------------------------------------------
    /// @name Drawing steps, also used by the picker's id drawing
    // -------------------------------------------------------------------------
    void begin_draw_samples() const;
    void draw_positions() const;
    void draw_normals() const;
    void end_draw_samples() const;

    // -------------------------------------------------------------------------
    /// @name Pure helpers (no GL context needed)
    // -------------------------------------------------------------------------
    /// The sample's frame in the object's coordinates: first column the normalised normal
    /// (identity basis for a zero normal), origin the position.
    static Transfo sample_frame(const Sample& s);

    /// Contents of the three buffers for a sample list: one position per sample, two line
    /// vertices (pos, pos + normal_length * normal) and two equal colours.
    static void fill_arrays(const std::list<Sample>& samples, float normal_length,
                            const Color& color, std::vector<Vec3_cu>& positions,
                            std::vector<Vec3_cu>& lines, std::vector<Color>& colors);

    std::unique_ptr<Edit_pick> _picker;
    std::unique_ptr<GlBuffer_obj> _normals_bo;
    std::unique_ptr<GlBuffer_obj> _positions_bo;
    std::unique_ptr<GlBuffer_obj> _colors_bo;
    std::vector<std::list<Sample_ref*>::iterator> _idx_to_ref;
    std::list<Sample> _samples;
    std::list<Sample_ref*> _samples_ref;
    Color _color_unselected;
    Color _color_selected;
    float _normal_length;
    float _line_width;
    float _point_size;
    bool _display_samples;
    Fit _hrbf;

private:
    void write_sample_entries(int idx, const Sample& s, Vec3_cu* positions, Vec3_cu* lines) const;

    int _fit_holds = 0;
    bool _fit_due = false;

    // The box fit is costly and asked for several times per frame: kept until the next refit.
    mutable std::mutex _bbox_mutex;
    mutable bool _bbox_valid;
    mutable BBox_cu _bbox;
    uint64_t _revision;
};
