#pragma once

#include "utils/bbox_cu.hpp"
#include "utils/vec3_cu.hpp"

#include <cstdint>

/// An implicit surface that the renderer polygonises (reached from an Obj by a dynamic cast).
/// f and gf are called from several threads at once: implementations must be safe for
/// concurrent reads.
class Node_implicit_surface
{
public:
    virtual ~Node_implicit_surface() {}

    /// Value of the implicit function at p (the surface's own coordinates).
    virtual float f(const Vec3_cu& p) const = 0;
    /// Gradient at p, not normalised.
    virtual Vec3_cu gf(const Vec3_cu& p) const = 0;
    /// Value at p, with the gradient written to gf.
    virtual float fngf(const Vec3_cu& p, Vec3_cu& gf) const = 0;
    /// Axis-aligned bounding box of the surface, in its own coordinates.
    virtual BBox_cu get_bbox() const = 0;
    /// Changes whenever f or the box may have changed, and is never given to two states of any
    /// surface, so that an unchanged (surface, revision) pair needs no new sampling. 0 means the
    /// surface does not track its changes: every call may differ.
    virtual uint64_t revision() const { return 0; }
};
