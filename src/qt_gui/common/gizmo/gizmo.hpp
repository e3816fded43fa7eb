#pragma once

#include "qt_gui/common/gizmo/trs.hpp"
#include "utils/point_cu.hpp"
#include "utils/transfo.hpp"
#include "utils/vec2i_cu.hpp"

class Camera;

/// The on-screen manipulator a viewport draws at the frame of its selection. The selection
/// controller grabs a part with select_constraint on a left press, turns every mouse move into a
/// slide while the part is held, applies it, moves _frame with set_frame and records the moved
/// frame and mouse in _old_frame and _old_mouse, so each slide covers one mouse move.
///
/// Pixel arguments count y downwards from the top of the viewport. draw and select_constraint
/// need the viewport's context current with the camera's projection and view loaded.
class Gizmo
{
public:
    /// Kinds, as the tool bar and the viewport widget number them.
    enum Gizmo_t {
        TRANSLATION = 0, ///< Gizmo_trans
        ROTATION = 1,    ///< Gizmo_rot
        TRACKBALL = 2,   ///< Gizmo_trackball
        SCALE = 3        ///< Gizmo_scale: draws nothing, never grabs
    };

    Gizmo() : _old_mouse(0, 0), _show(false) {}
    virtual ~Gizmo() {}

    /// Draws the gizmo at _frame while _show is set.
    virtual void draw(const Camera& cam) = 0;
    /// Grabs the part under the pixel (px, py); true when one was grabbed.
    virtual bool select_constraint(const Camera& cam, int px, int py) = 0;
    /// Lets the grabbed part go.
    virtual void reset_constraint() = 0;
    /// The move of the grabbed part from _old_mouse to the pixel (px, py); the identity when
    /// nothing is grabbed or nothing can be derived. Always usable (TRS::is_usable).
    virtual TRS slide(const Camera& cam, int px, int py) = 0;

    /// _frame = tr with unit axis columns, the same origin and the last row 0 0 0 1. An axis of
    /// zero length (a selection scaled flat) is rebuilt from the others so the frame stays a
    /// finite basis.
    void set_frame(const Transfo& tr);

    /// World length that keeps a gizmo the same size on screen: the orthographic width times
    /// ortho_factor, or in perspective the distance from the eye to org. Every kind spans
    /// 0.13 of it.
    static float size_unit(const Camera& cam, const Point_cu& org, float ortho_factor);

    /// A window coordinate truncated towards zero, or 0 when it is not a usable number
    /// (a point on the eye plane projects to infinity).
    static int to_pixel(float v);

    /// Frame at the grab, or after the last applied slide.
    Transfo _old_frame;
    /// Mouse pixel at the grab, or at the last applied slide.
    Vec2i_cu _old_mouse;
    /// Where the gizmo stands: unit axes and origin.
    Transfo _frame;
    /// Drawn and grabbable.
    bool _show;

protected:
    /// Records the frame and mouse at a grab.
    void start_grab(int px, int py)
    {
        _old_frame = _frame;
        _old_mouse = Vec2i_cu(px, py);
    }

    /// The pixel row py (counted from the top) counted from the bottom of cam's viewport,
    /// clamped to the range of int.
    static int flip_y(const Camera& cam, int py);
};
