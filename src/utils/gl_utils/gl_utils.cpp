#include "utils/gl_utils/gl_utils.hpp"

#include "utils/gl_utils/glsave.hpp"

#include <vector>

namespace Gl_utils {

void draw(const BBox_cu& bb)
{
    GLEnabledSave lighting(GL_LIGHTING, true, GL_FALSE);
    GLEnabledSave tex2d(GL_TEXTURE_2D, true, GL_FALSE);
    GLEnabledSave tex3d(GL_TEXTURE_3D, true, GL_FALSE);

    std::vector<Point_cu> c;
    bb.get_corners(c);

    // The face at minimum y, the edge 0-2, then the face at maximum y.
    glBegin(GL_LINE_STRIP);
    for (int i : {0, 1, 5, 4, 0, 2, 3, 7, 6, 2})
        glVertex3f(c[i].x, c[i].y, c[i].z);
    glEnd();

    // The three edges along y that the strip missed.
    glBegin(GL_LINES);
    for (int i : {7, 5, 1, 3, 4, 6})
        glVertex3f(c[i].x, c[i].y, c[i].z);
    glEnd();
}

} // namespace Gl_utils
