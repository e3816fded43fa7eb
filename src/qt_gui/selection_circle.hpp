#pragma once

#include "qt_gui/select_type.hpp"

/// Keeps every visible candidate within 35 pixels of the cursor; visible means not behind the
/// depth buffer of the current frame buffer under the candidate. The viewport draws its cursor
/// circle with _radius.
template <class T> class Selection_circle : public Select_type<T>
{
public:
    Selection_circle() : Select_type<T>(1), _radius(35.f) {}

    /// Needs the viewport's context current and the scene drawn into the bound frame buffer.
    void test(T id, const Vec3_cu& p, const Vec3_cu& ref) override;

    float _radius;
};

// Instantiated for int only (selection_circle.cpp), where the depth read lives.
extern template class Selection_circle<int>;
