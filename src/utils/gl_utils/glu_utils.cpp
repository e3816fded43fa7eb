/*
 * Converts points between object and window coordinates through GLU, reading the viewport and the
 * fixed-function matrices afresh at each call, so a context must be current.
 */
#include "utils/gl_utils/glu_utils.hpp"

#include "utils/gl_utils/gl_includes.hpp"

namespace Glu_utils {

namespace {

struct Gl_matrices
{
    GLint viewport[4];
    GLdouble modelview[16];
    GLdouble projection[16];

    Gl_matrices()
    {
        glGetIntegerv(GL_VIEWPORT, viewport);
        glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
        glGetDoublev(GL_PROJECTION_MATRIX, projection);
    }
};

} // namespace

Vec3_cu project(Vec3_cu p)
{
    const Gl_matrices m;
    // GLU leaves the outputs untouched when it fails.
    GLdouble x = 0., y = 0., z = 0.;
    gluProject(p.x, p.y, p.z, m.modelview, m.projection, m.viewport, &x, &y, &z);
    return Vec3_cu((float)x, (float)y, (float)z);
}

Vec3_cu un_project(Vec3_cu w)
{
    const Gl_matrices m;
    GLdouble x = 0., y = 0., z = 0.;
    // w.z is a depth: 0 lies on the near plane and 1 on the far plane.
    gluUnProject(w.x, w.y, w.z, m.modelview, m.projection, m.viewport, &x, &y, &z);
    return Vec3_cu((float)x, (float)y, (float)z);
}

} // namespace Glu_utils
