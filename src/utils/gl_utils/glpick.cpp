/*
 * Runs a selection-mode pick in two halves around the caller's drawing. begin() narrows the
 * projection to the pick square and starts recording hits; end() undoes the matrix changes,
 * chooses the record with the smallest depth and converts the cursor to a 3D point. The calls must
 * alternate, and the caller must leave the matrix and name stacks as deep as it found them.
 */
#include "utils/gl_utils/glpick.hpp"

#include "utils/gl_utils/glassert.hpp"

#include <cassert>

static_assert(sizeof(GLPick::Hit_record) == 4 * sizeof(GLuint),
              "hit records are handed to OpenGL as plain arrays");

GLPick::GLPick(float pick_size, int nb_hit_records)
    : _pick_size(pick_size), _is_pick_init(false),
      _hit_buffer(size_t(nb_hit_records), Hit_record{0, 0, 0, 0}), _x(0.f), _y(0.f), _depth(0.f)
{
    assert(nb_hit_records > 0);
}

void GLPick::begin(const GLfloat* proj_mat, GLfloat x, GLfloat y)
{
    assert(!_is_pick_init);
    _x = x;
    _y = y;

    GLint view[4];
    // OpenGL refuses to enter selection mode before it has been given a buffer.
    glAssert(glSelectBuffer(_hit_buffer.size() * 4, (GLuint*)&(_hit_buffer[0])));
    glAssert(glGetIntegerv(GL_VIEWPORT, view));
    glAssert(glRenderMode(GL_SELECT));
    glAssert(glInitNames());
    // glLoadName replaces the top name and fails on an empty stack, so a placeholder goes in
    // first.
    glAssert(glPushName(0));

    glAssert(glMatrixMode(GL_PROJECTION));
    glAssert(glPushMatrix());
    glAssert(glLoadIdentity());
    glAssert(gluPickMatrix(x, y, _pick_size, _pick_size, view));
    glAssert(glMultMatrixf(proj_mat));

    glAssert(glMatrixMode(GL_MODELVIEW));
    glAssert(glPushMatrix());

    glAssert(glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT));
    _is_pick_init = true;
}

int GLPick::end()
{
    glFlush();
    assert(_is_pick_init);
    _is_pick_init = false;

    glAssert(glPopName());
    glAssert(glMatrixMode(GL_PROJECTION));
    glAssert(glPopMatrix());
    glAssert(glMatrixMode(GL_MODELVIEW));
    glAssert(glPopMatrix());

    // Negative when the records overflowed.
    const int hits = glAssert_val(glRenderMode(GL_RENDER));
    assert(hits <= (int)_hit_buffer.size());

    // Read once the pick matrix is popped: with it the un-projected point would be
    // off by up to half the pick size.
    GLint view[4];
    GLdouble modelview[16], projection[16];
    glGetIntegerv(GL_VIEWPORT, view);
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);

    int name = -1;
    GLuint depth = 0;
    if (hits > 0) {
        const Hit_record* best = &_hit_buffer[0];
        for (int i = 1; i < hits; ++i)
            if (_hit_buffer[size_t(i)]._depth_min < best->_depth_min)
                best = &_hit_buffer[size_t(i)];
        name = int(best->_name);
        depth = best->_depth_min;
    }
    // A depth of 2147483648 gives 0.5. Without a hit the depth is 0, which puts _point on the near
    // plane.
    _depth = float(double(depth) / 4294967296.0);

    GLdouble px = 0., py = 0., pz = 0.;
    gluUnProject(_x, _y, _depth, modelview, projection, view, &px, &py, &pz);
    _point = Point_cu(float(px), float(py), float(pz));
    return name;
}
