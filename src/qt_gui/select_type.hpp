#pragma once

#include "utils/vec3_cu.hpp"

#include <vector>

/// A selection shape: decides which candidates, already projected into the viewport's window,
/// lie under the cursor. Candidates are offered one by one with test(); a new series starts with
/// reset(). T identifies a candidate.
///
/// Window positions are as Camera::project gives them: x and y in pixels from the bottom-left
/// corner, z the depth in [0, 1].
template <class T> class Select_type
{
public:
    /// `type`: the kind tag (0 nearest, 1 circle), as the viewport names its shapes.
    explicit Select_type(int type) : _type(type), _z_eps(0.001f) { _selected.reserve(255); }
    virtual ~Select_type() {}

    virtual void reset() { _selected.clear(); }

    /// Offers the candidate `id` at window position p for the cursor at ref (ref.z: a reference
    /// depth).
    virtual void test(T id, const Vec3_cu& p, const Vec3_cu& ref) = 0;

    /// The selected identifiers, null when there is none.
    virtual const T* get_selected_points() const
    {
        return _selected.empty() ? nullptr : _selected.data();
    }
    virtual int nb_selected() const { return int(_selected.size()); }

    int _type;
    /// Identifiers accepted, in order; room for 255 is reserved up front.
    std::vector<T> _selected;
    /// Depth tolerance of the visibility test.
    float _z_eps;
};
