#pragma once

#include "utils/gl_utils/gl_includes.hpp"

/// Sets the geometry stage's input primitive, output primitive and maximum
/// vertex count of program `prog_id` through the EXT program parameters, before
/// it is linked. Drivers without GL_EXT_geometry_shader4 reject the EXT enums
/// (and may lack the entry point), so there this does nothing: the project's
/// geometry shaders declare the same layout in their source, which gives the
/// same program either way.
void set_geometry_shader_params(GLuint prog_id, GLint input_type, GLint output_type,
                                GLint nb_vertices_out);
