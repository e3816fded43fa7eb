#pragma once

// An analytic implicit surface for the polygoniser tests: f = |p - c|^2 - r^2, below the level
// inside the sphere, over a box chosen by the test. It counts its evaluations and reports the
// revision the test gives it.

#include "hrbf/node_implicit_surface.hpp"

#include <atomic>

class Sphere_surface : public Node_implicit_surface
{
public:
    Sphere_surface(float radius, const BBox_cu& box, const Vec3_cu& centre = Vec3_cu())
        : _radius(radius), _box(box), _centre(centre)
    {
    }

    float f(const Vec3_cu& p) const override
    {
        ++_calls;
        const Vec3_cu d = p - _centre;
        return d.dot(d) - _radius * _radius;
    }
    Vec3_cu gf(const Vec3_cu& p) const override { return (p - _centre) * 2.f; }
    float fngf(const Vec3_cu& p, Vec3_cu& g) const override
    {
        g = gf(p);
        return f(p);
    }
    BBox_cu get_bbox() const override { return _box; }
    uint64_t revision() const override { return _revision; }

    float _radius;
    BBox_cu _box;
    Vec3_cu _centre;
    uint64_t _revision = 0;
    mutable std::atomic<long> _calls{0};
};
