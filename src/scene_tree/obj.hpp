#pragma once

#include "scene_tree/data.hpp"
#include "utils/transfo.hpp"

#include <string>
#include <vector>

namespace EObj {
/// Bits of Obj::_flags.
enum Flag_t {
    VISIBLE = 0x1,       ///< drawn by the scene renderer
    PICKABLE = 0x2,      ///< considered by scene picking and select-all
    WIRES = 0x4,         ///< drawn a second time as a wire overlay
    USE_MATERIALS = 0x10 ///< a mesh draws with its own materials and textures
};

/// Values of Obj::_render_mode; the renderer accepts no other.
enum Render_t {
    PEELED = 1,   ///< depth-peeled transparency pass
    IMPLICIT = 3, ///< polygonised implicit surface
    PLAIN = 4     ///< drawn once, directly
};

/// Result of Obj::type_object().
enum Obj_t { HRBF = 1, MESH = 2, DUMMY = 32 };
} // namespace EObj

/// A scene object: a node of the scene tree with a frame relative to its parent.
/// The tree links (_parent, _sons) are not owned; the Scene_tree owns the objects and is the only
/// one that should rewire them.
class Obj : public Data
{
public:
    Obj();

    /// Deletes no son and detaches nothing: unregister the object from its tree before deleting it.
    ~Obj() override;

    /// The world frame (global_frame()).
    Transfo frame() const override { return global_frame(); }
    EData::Data_t type_data() const override { return EData::OBJECT; }
    Data* clone() const override = 0;

    /// Draws the object in its local coordinates with the matrices the caller has set.
    virtual void draw() = 0;

    virtual EObj::Obj_t type_object() const = 0;

    /// Product of the local frames from the topmost ancestor down to this object.
    Transfo global_frame() const;

    /// Applies the world-space transformation t: the new world frame is t times the old one.
    void transform(const Transfo& t);

    /// Makes t the world frame.
    void set_transform(const Transfo& t);

    const std::vector<Obj*>& sons() const { return _sons; }
    std::vector<Obj*>& sons() { return _sons; }

    bool is_selected() const { return _is_selected; }
    void set_selected(bool s) { _is_selected = s; }

    const std::string& name() const { return _name; }
    void set_name(const std::string& n) { _name = n; }

    const Transfo& local_frame() const { return _local_frame; }
    void set_local_frame(const Transfo& t) { _local_frame = t; }

    Obj* parent() const { return _parent; }
    void set_parent(Obj* p) { _parent = p; }

    int flags() const { return _flags; }
    void set_flags(int f) { _flags = f; }

    int render_mode() const { return _render_mode; }
    void set_render_mode(int m) { _render_mode = m; }

    /// While true, objects draw with their own shader programs and materials; the wire pass and
    /// the pickers switch it off around their drawing.
    static bool _use_shader;

    bool _is_selected;
    std::string _name;
    Transfo _local_frame;
    Obj* _parent;
    std::vector<Obj*> _sons;
    int _flags;
    int _render_mode;
    // Carried with their defaults; nothing reads them.
    int _reserved_mode_0;
    int _reserved_mode_1;

    /// Default flag word: VISIBLE | PICKABLE | 0x8.
    static const int k_default_flags = 11;
};

/// Inline helper: world frame of a possibly null object (identity for null).
inline Transfo global_frame_of(const Obj* o)
{
    return o ? o->global_frame() : Transfo::identity();
}
