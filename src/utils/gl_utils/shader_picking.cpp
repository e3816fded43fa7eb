#include "utils/gl_utils/shader_picking.hpp"

#include "utils/gl_utils/shader.hpp"
#include "utils/gl_utils/shader_prog.hpp"

#include <cassert>

Shader_prog* Shader_picking::g_shader = nullptr;
bool Shader_picking::is_shaders_init = false;
const int& Shader_picking::nb_inst = Shader_picking::holder().users();

// Placed by the fixed-function matrices the caller sets; "MVP" is declared for
// callers that hand it over but not used.
const char* Shader_picking::src_vert = "uniform mat4 MVP;\n"
                                       "void main()\n"
                                       "{\n"
                                       "    gl_Position = ftransform();\n"
                                       "}\n";

// Writes (object index + 1, primitive index + 1): 0 stays the cleared background.
// The output is unsigned like the RG32UI texture it lands in.
const char* Shader_picking::src_frag = "#version 410\n"
                                       "#extension GL_EXT_gpu_shader4 : enable\n"
                                       "uniform int g_object_idx;\n"
                                       "out uvec3 FragColor;\n"
                                       "void main()\n"
                                       "{\n"
                                       "    FragColor = uvec3(uint(g_object_idx + 1),\n"
                                       "                      uint(gl_PrimitiveID + 1), 0u);\n"
                                       "}\n";

// The two shaders go when the constructor is done; the program keeps them attached.
Shader_picking::Program::Program()
    : Shader_prog(compiled_shader(GL_VERTEX_SHADER, src_vert),
                  compiled_shader(GL_FRAGMENT_SHADER, src_frag))
{
    link();
    g_shader = this;
    is_shaders_init = true;
}

Shader_picking::Program::~Program()
{
    g_shader = nullptr;
    is_shaders_init = false;
}

void Shader_picking::init_shaders()
{
    holder().rebuild();
}

void Shader_picking::delete_shaders()
{
    holder().discard();
}
