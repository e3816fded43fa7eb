#pragma once

/// Virtual trackball: a ball under the viewport, centred on a pixel, that the cursor rolls.
/// Pixels count y upwards from the bottom. The ball's radius is in normalised viewport units
/// (the viewport spans -1 to 1 both ways), so on a viewport that is not square it is an
/// ellipse on screen.
struct TrackBall
{
    /// Rolls the ball from (_pick_x, _pick_y) to the pixel (x, y): writes the rotation axis
    /// (three floats, in eye space, not normalised) and its angle in radians.
    void roll(float* axis, float& angle, float x, float y) const;

    /// The same on a ball of radius r centred at 0, from (x1, y1) to (x2, y2) in normalised
    /// coordinates. The same point twice gives angle 0 and leaves the axis as it was.
    static void roll(float* axis, float& angle, float r, float x1, float y1, float x2, float y2);

    int _width;    ///< viewport width in pixels
    int _height;   ///< viewport height in pixels
    float _pick_x; ///< previous mouse position
    float _pick_y;
    float _cx; ///< ball centre
    float _cy;
    float _rad; ///< ball radius, normalised
};
