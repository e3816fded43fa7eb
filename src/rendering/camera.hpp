#pragma once

#include "utils/point_cu.hpp"
#include "utils/ray_cu.hpp"
#include "utils/transfo.hpp"
#include "utils/vec3_cu.hpp"

/// Viewpoint of one viewport: a position with an orthonormal frame, a perspective or orthographic
/// projection and the viewport rectangle in pixels. A plain value: copies carry everything.
///
/// Window coordinates (project / un_project) follow OpenGL: y from the bottom edge, depth 0 at the
/// near plane and 1 at the far plane. Pixels given to cast_ray count y downwards from the top, as
/// the window system does. The x axis is up x direction: it points to the left of the screen.
class Camera
{
public:
    Camera();

    // -------------------------------------------------------------------------
    /// @name Accessors
    // -------------------------------------------------------------------------
    Vec3_cu get_pos() const { return _pos; }
    Vec3_cu get_dir() const { return _dir; }
    Vec3_cu get_x() const { return _x; }
    Vec3_cu get_y() const { return _y; }
    int width() const { return _width; }
    int height() const { return _height; }
    float get_ortho_zoom() const { return _ortho_zoom; }
    float get_near() const { return _near; }
    float get_far() const { return _far; }
    float get_fov() const { return _fov; }
    bool is_ortho() const { return _ortho_proj; }

    void set_near(float n) { _near = n; }
    void set_far(float f) { _far = f; }
    void set_ortho(bool s) { _ortho_proj = s; }
    void set_viewport(int x, int y, int width, int height);

    // -------------------------------------------------------------------------
    /// @name Setters and movements
    // -------------------------------------------------------------------------
    void set_pos(const Vec3_cu& p) { _pos = p; }
    void set_fov_deg(float degrees);
    void set_fov_rad(float radians) { _fov = radians; }
    /// Normalises d and rebuilds an unrolled frame from the world up hint.
    void set_dir(const Vec3_cu& d);
    /// Stores both as given (no normalisation); they must be orthogonal.
    void set_dir_and_up(const Vec3_cu& dir, const Vec3_cu& up);
    void lookat(const Vec3_cu& point) { set_dir(point - _pos); }
    /// Moves in the camera's own frame: x along _x, y along _y, z along _dir.
    void update_pos(const Vec3_cu& v);
    void local_strafe(float x, float y, float z) { update_pos(Vec3_cu(x, y, z)); }
    void roll(float angle);
    /// Turns by a about _y, b about _x and c about _dir (one combined quaternion).
    void update_dir(float a, float b, float c);
    /// Axes by the 3 by 3 block of tr (then normalised), position by tr as a point.
    void transform(const Transfo& tr);
    void set_ortho_zoom(float width);

    // -------------------------------------------------------------------------
    /// @name Matrices and OpenGL (the GL calls need a current context)
    // -------------------------------------------------------------------------
    /// Columns _x, _y, _dir, _pos.
    Transfo get_frame() const;
    /// The view matrix (that of gluLookAt).
    Transfo get_eye_transfo() const;
    /// The projection matrix (that of glOrtho or gluPerspective).
    Transfo get_proj_transfo() const;
    /// From normalised device coordinates to window coordinates.
    Transfo get_viewport_transfo() const;

    /// Multiplies the current GL matrix by the view (gluLookAt).
    void lookat() const;
    /// Multiplies the current GL matrix by the projection (glOrtho or gluPerspective).
    void gl_mult_projection() const;
    void gl_ortho_mult() const;
    void gl_perspective_mult() const;

    // -------------------------------------------------------------------------
    /// @name Projections
    // -------------------------------------------------------------------------
    /// World point to window coordinates (y up, depth in [0, 1]).
    Point_cu project(const Point_cu& p) const;
    /// Window coordinates back to a world point: the exact inverse of project.
    Point_cu un_project(const Point_cu& p) const;
    /// Ray through the pixel (px, py), py counted downwards from the top edge.
    Ray_cu cast_ray(int px, int py) const;

    void print() const;

    // Fields are public: the main window and the controllers write some of them directly.
    Vec3_cu _pos;
    Vec3_cu _dir;
    Vec3_cu _x;
    Vec3_cu _y;
    float _fov;
    float _near;
    float _far;
    float _ortho_zoom;
    bool _ortho_proj;
    int _width;
    int _height;
    int _offx;
    int _offy;
};
