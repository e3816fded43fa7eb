#pragma once

#include "qt_gui/select_type.hpp"

#include <cmath>
#include <limits>

/// Keeps the single candidate nearest to the cursor (not hidden behind the reference depth) and
/// counts it only within 7 pixels.
template <class T> class Selection_nearest : public Select_type<T>
{
public:
    Selection_nearest()
        : Select_type<T>(0), _min_dist2(std::numeric_limits<float>::infinity()), _radius(7.f),
          _nearest()
    {
    }

    void reset() override
    {
        Select_type<T>::reset();
        _min_dist2 = std::numeric_limits<float>::infinity();
    }

    /// Remembers id when it is strictly nearer than every earlier one, at any distance: only
    /// nb_selected applies the radius.
    void test(T id, const Vec3_cu& p, const Vec3_cu& ref) override
    {
        const float dx = ref.x - p.x, dy = ref.y - p.y;
        const float s = dx * dx + dy * dy;
        if (s < _min_dist2 && p.z <= ref.z + this->_z_eps) {
            _min_dist2 = s;
            _nearest = id;
        }
    }

    /// Always the address of _nearest, which holds T() until a candidate is accepted.
    const T* get_selected_points() const override { return &_nearest; }

    int nb_selected() const override { return std::sqrt(double(_min_dist2)) < _radius ? 1 : 0; }

    float _min_dist2; ///< smallest squared pixel distance since the last reset
    float _radius;
    T _nearest;
};
