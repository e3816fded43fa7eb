#pragma once

class QGLWidget;

/// Draws w once, running its initializeGL first when it has not run yet.
///
/// QGLWidget::updateGL() does nothing on a widget that is not mapped (hidden, or not yet shown),
/// so a widget drawn that way before its window is shown would never be initialised. An unmapped
/// widget gets glInit() instead (initializeGL, with no paint); a mapped one gets updateGL().
void draw_once(QGLWidget* w);
