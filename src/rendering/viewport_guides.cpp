#include "rendering/viewport_guides.hpp"

#include "global.hpp"
#include "rendering/camera.hpp"
#include "rendering/viewport_quad.hpp"
#include "utils/gl_utils/glassert.hpp"
#include "utils/gl_utils/glsave.hpp"

#include <cmath>

void draw_grid_lines(const Camera* cam)
{
    GLLineWidthSave save_line_width;
    GLEnabledSave save_tex(GL_TEXTURE_2D, true, GL_FALSE);
    GLEnabledSave save_light(GL_LIGHTING, true, GL_FALSE);

    glColor3f(0.3f, 0.3f, 0.3f);
    glPushMatrix();
    // Along the x or y axis the grid stands across the view: turn it to face the camera.
    if (cam->is_ortho()) {
        const Vec3_cu dir = cam->get_dir();
        if (std::abs(dir.x) > 0.999999f)
            glRotatef(90.f, 0.f, 1.f, 0.f);
        else if (std::abs(dir.y) > 0.999999f)
            glRotatef(90.f, 1.f, 0.f, 0.f);
    }
    glLineWidth(1.f);
    glScalef(30.f, 30.f, 30.f);
    g_primitive_printer.draw(g_grid_vbo);

    // Lifted off the grid plane towards the camera, so the axes cover the grid lines under them.
    glPushMatrix();
    glTranslatef(0.f, 0.f, cam->get_pos().z > 0.f ? 0.0001f : -0.0001f);
    glLineWidth(1.f);
    glBegin(GL_LINES);
    glColor3f(0.4f, 0.15f, 0.15f);
    glVertex3f(-0.5f, 0.f, 0.f);
    glVertex3f(0.5f, 0.f, 0.f);
    glColor3f(0.1f, 0.5f, 0.1f);
    glVertex3f(0.f, -0.5f, 0.f);
    glVertex3f(0.f, 0.5f, 0.f);
    glEnd();
    glPopMatrix();
    glPopMatrix();
}

// The guarded calls keep their text as written: it is what an error report shows.
// clang-format off
void draw_circle(int width, int height, int x, int y, float rad)
{
    GLEnabledSave save_tex(GL_TEXTURE_2D, true, GL_FALSE);
    GLEnabledSave save_light(GL_LIGHTING, true, GL_FALSE);
    GLLineWidthSave save_line_width(0.8f);

    // One unit per pixel, origin at the bottom-left corner.
    glAssert(glMatrixMode(GL_PROJECTION));
    glAssert(glPushMatrix());
    glAssert(glLoadIdentity());
    glAssert(glOrtho(0.f, (GLfloat)width, 0.f, (GLfloat)height, 0.f, 1.f));

    glAssert(glMatrixMode(GL_MODELVIEW));
    glAssert(glPushMatrix());
    glAssert(glLoadIdentity());
    glAssert(glTranslatef((GLfloat)x, (GLfloat)(height - y), 0.f));
    glAssert(glScalef(rad, rad, rad));

    g_primitive_printer.draw(g_circle_vbo);

    glAssert(glPopMatrix());
    glAssert(glMatrixMode(GL_PROJECTION));
    glAssert(glPopMatrix());
    glAssert(glMatrixMode(GL_MODELVIEW));
}
// clang-format on

void draw_quad()
{
    glColor4f(1.f, 1.f, 1.f, 1.f);
    draw_viewport_quad();
}
