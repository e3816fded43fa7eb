#pragma once

// The one place that includes the OpenGL headers: GLEW must come before any
// other GL header, Qt's OpenGL headers included.
#include <GL/glew.h>
#include <GL/glu.h>
