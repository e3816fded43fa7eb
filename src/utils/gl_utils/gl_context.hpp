#pragma once

// Kept free of OpenGL headers: Qt's context header may not follow GLEW's.

/// Identifies the OpenGL context current on this thread (null when none is):
/// objects that are not shared between contexts, such as frame buffers, are
/// told apart by it.
const void* current_gl_context();
