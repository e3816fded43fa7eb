#include "utils/gl_utils/geometry_shader_params.hpp"

#include "utils/gl_utils/glassert.hpp"

namespace {

bool has_geometry_shader4()
{
    const GLubyte* extensions = glAssert_val(glGetString(GL_EXTENSIONS));
    return extensions != nullptr &&
           gluCheckExtension(reinterpret_cast<const GLubyte*>("GL_EXT_geometry_shader4"),
                             extensions) == GL_TRUE;
}

} // namespace

void set_geometry_shader_params(GLuint prog_id, GLint input_type, GLint output_type,
                                GLint nb_vertices_out)
{
    // GLEW may resolve the entry point (an alias of the core call) on drivers
    // that don't offer the extension, whose enums they then reject.
    if (glProgramParameteriEXT == nullptr || !has_geometry_shader4()) return;
    glAssert(glProgramParameteriEXT(prog_id, GL_GEOMETRY_INPUT_TYPE_EXT, input_type));
    glAssert(glProgramParameteriEXT(prog_id, GL_GEOMETRY_OUTPUT_TYPE_EXT, output_type));
    glAssert(glProgramParameteriEXT(prog_id, GL_GEOMETRY_VERTICES_OUT_EXT, nb_vertices_out));
}
