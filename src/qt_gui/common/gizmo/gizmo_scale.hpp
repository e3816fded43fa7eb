#pragma once

#include "qt_gui/common/gizmo/gizmo.hpp"

/// Placeholder for a scale gizmo: draws nothing, never grabs (not even recording the press) and
/// slides by the identity, so the mouse cannot scale; the keyboard transforms still can.
class Gizmo_scale : public Gizmo
{
public:
    void draw(const Camera&) override {}
    bool select_constraint(const Camera&, int, int) override { return false; }
    void reset_constraint() override {}
    TRS slide(const Camera&, int, int) override { return TRS::identity(); }
};
