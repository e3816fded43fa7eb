#pragma once

#include "utils/gl_utils/gl_includes.hpp"
#include "utils/point_cu.hpp"

#include <vector>

/// Picks with OpenGL's selection render mode: between begin() and end() the
/// caller draws geometry named with glLoadName (one name on the stack at a
/// time); end() returns the name of the nearest hit in a small square around
/// the cursor and un-projects the cursor at that hit's depth. It cannot be
/// copied (OpenGL writes into its records during a pick); it can be moved
/// between picks.
class GLPick
{
public:
    /// What OpenGL writes per hit when each hit carries exactly one name.
    struct Hit_record
    {
        GLuint _nb_names;
        GLuint _depth_min; ///< unsigned fixed point: 0 nearest, 2^32 - 1 farthest
        GLuint _depth_max;
        GLuint _name;
    };

    /// A `pick_size` by `pick_size` pixel square, room for `nb_hit_records` hits.
    explicit GLPick(float pick_size = 3.f, int nb_hit_records = 4);

    GLPick(const GLPick&) = delete;
    GLPick& operator=(const GLPick&) = delete;
    GLPick(GLPick&&) noexcept = default;
    GLPick& operator=(GLPick&&) noexcept = default;

    /// `x`, `y`: window position with y counted from the bottom of the viewport.
    /// `proj_mat`: the caller's projection, column-major. Clears colour and depth.
    void begin(const GLfloat* proj_mat, GLfloat x, GLfloat y);

    /// Name of the nearest hit (the first on equal depths), -1 when nothing was
    /// hit or the hits overflowed the records. Sets _depth and _point.
    int end();

    float _pick_size;
    bool _is_pick_init;
    std::vector<Hit_record> _hit_buffer;
    float _x, _y;
    /// Depth of the chosen hit, in [0, 1].
    float _depth;
    /// The cursor un-projected at _depth with the caller's matrices.
    Point_cu _point;
};
