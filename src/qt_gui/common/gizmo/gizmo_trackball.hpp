#pragma once

#include "qt_gui/common/gizmo/gizmo.hpp"

/// Free rotation about the gizmo origin: three white circles, one about each frame axis. It
/// needs no picking: while shown, any press grabs it, and every mouse move rolls a virtual
/// trackball centred on the origin as seen on screen.
class Gizmo_trackball : public Gizmo
{
public:
    Gizmo_trackball();

    void draw(const Camera& cam) override;
    bool select_constraint(const Camera& cam, int px, int py) override;
    void reset_constraint() override { _no_constraint = true; }
    TRS slide(const Camera& cam, int px, int py) override;

    /// The rotation for one mouse move to (px, py), y counted from the bottom.
    TRS trackball_rotation(const Camera& cam, int px, int py);

    float _radius;       ///< circle radius, in units of size / 50
    float _line_width;   ///< of the circles
    float _ortho_factor; ///< factor on the orthographic width for the size
    bool _no_constraint; ///< not grabbed
};
