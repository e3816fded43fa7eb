/*
 * Draws a quad straight in clip coordinates: with both matrices at identity, -1 to 1 spans the
 * viewport at any size. Projection is popped first because its stack is still the current one.
 */
#include "rendering/viewport_quad.hpp"

#include "utils/gl_utils/glassert.hpp"

void draw_viewport_quad()
{
    glAssert(glMatrixMode(GL_MODELVIEW));
    glAssert(glPushMatrix());
    glAssert(glLoadIdentity());
    glAssert(glMatrixMode(GL_PROJECTION));
    glAssert(glPushMatrix());
    glAssert(glLoadIdentity());
    glBegin(GL_QUADS);
    glTexCoord2f(0.f, 0.f);
    glVertex2f(-1.f, -1.f);
    glTexCoord2f(1.f, 0.f);
    glVertex2f(1.f, -1.f);
    glTexCoord2f(1.f, 1.f);
    glVertex2f(1.f, 1.f);
    glTexCoord2f(0.f, 1.f);
    glVertex2f(-1.f, 1.f);
    glEnd();
    glAssert(glPopMatrix());
    glAssert(glMatrixMode(GL_MODELVIEW));
    glAssert(glPopMatrix());
}
