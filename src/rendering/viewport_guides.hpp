#pragma once

// Guides drawn into or over a viewport with the fixed-function pipeline, from
// the shared primitive shapes: the ground grid with its two axis lines, the
// outline of the circle selection shape and a white quad over the viewport.
// Each puts back the state it changes, except the current colour. Lines come
// out aliased in the viewports, whose contexts don't smooth lines.

class Camera;

/// The grid, 30 by 30 world units with lines every 1.875, centred on the origin
/// in z = 0 (x = 0 in an orthographic view along x, y = 0 along y), in the
/// model-view matrix current at the call (the camera's view), and dark red and
/// green x and y axis lines lifted a little to the camera's side. Depth testing
/// is the caller's. Leaves the current colour at the y axis's.
void draw_grid_lines(const Camera* cam);

/// A circle of `rad` pixels around the pixel (x, y), y counted from the top,
/// of a viewport of width × height pixels, in the current colour. Leaves the
/// matrix mode at model-view.
void draw_circle(int width, int height, int x, int y, float rad);

/// Opaque white over the whole viewport; leaves the current colour white.
void draw_quad();
