#pragma once

#include "utils/vec3_cu.hpp"

#include <cmath>

/// What one gizmo slide asks of the selection: a rotation of _angle radians about _axis (through
/// the gizmo origin), a scale and a translation. The consumer normalises _axis itself.
struct TRS
{
    /// The identity: axis (1, 0, 0), angle 0, scale (1, 1, 1), translation 0.
    TRS() : _axis(1.f, 0.f, 0.f), _angle(0.f), _scale(1.f, 1.f, 1.f), _translation(0.f, 0.f, 0.f) {}

    static TRS identity() { return TRS(); }

    static TRS translation(const Vec3_cu& t)
    {
        TRS r;
        r._translation = t;
        return r;
    }

    static TRS rotation(const Vec3_cu& axis, float angle)
    {
        TRS r;
        r._axis = axis;
        r._angle = angle;
        return r;
    }

    /// Every member finite and an axis that can be normalised: what a consumer can apply.
    bool is_usable() const
    {
        const float inv_len = 1.f / _axis.norm();
        return _axis.is_finite() && std::isfinite(_angle) && _scale.is_finite() &&
               _translation.is_finite() && std::isfinite(inv_len);
    }

    /// This slide, or the identity when it could not be applied (degenerate camera or input).
    TRS usable_or_identity() const { return is_usable() ? *this : TRS(); }

    Vec3_cu _axis;
    float _angle;
    Vec3_cu _scale;
    Vec3_cu _translation;
};
