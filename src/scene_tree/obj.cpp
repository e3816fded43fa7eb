/*
 * Computes world frames by walking the parent links at each call, with no cache, so changing one
 * local frame moves its whole subtree.
 */
#include "scene_tree/obj.hpp"

bool Obj::_use_shader = true;

Obj::Obj()
    : _is_selected(false), _name(), _local_frame(Transfo::identity()), _parent(nullptr), _sons(),
      _flags(k_default_flags), _render_mode(EObj::PLAIN), _reserved_mode_0(4), _reserved_mode_1(4)
{
}

Obj::~Obj() {}

Transfo Obj::global_frame() const
{
    Transfo a = Transfo::identity();
    for (const Obj* o = this; o != nullptr; o = o->_parent)
        a = o->_local_frame * a;
    return a;
}

void Obj::transform(const Transfo& t)
{
    const Transfo p = global_frame_of(_parent);
    // Under a parent turned 90 degrees about z, a world move of (1, 0, 0) becomes (0, -1, 0)
    // locally.
    _local_frame = p.fast_invert() * t * p * _local_frame;
}

void Obj::set_transform(const Transfo& t)
{
    _local_frame = global_frame_of(_parent).fast_invert() * t;
}
