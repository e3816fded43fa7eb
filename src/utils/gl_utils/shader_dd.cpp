/*
 * Compiles two embedded GLSL sources into one lit program and publishes it through a global
 * pointer. The constructor pins the attribute locations, links, then sets the pointer. Callers use
 * init() and clear(), which take and give back one use of the shared holder.
 */
#include "utils/gl_utils/shader_dd.hpp"

#include "utils/gl_utils/gl_includes.hpp"
#include "utils/gl_utils/shader.hpp"
#include "utils/gl_utils/shader_prog.hpp"

#include <cassert>

namespace Shader_dd {

Shader_prog* phong_shader = nullptr;
const int& acc = holder().users();

const char* src_vert = R"(#version 150
#extension GL_EXT_gpu_shader4 : enable

uniform mat4 modelViewMatrix;
uniform mat4 projectionMatrix;
uniform mat4 MVP;
uniform mat4 normalMatrix;

in vec3 inPosition;
in vec3 inNormal;
in vec4 inTexCoord;
in vec4 inColor;

flat out vec3 varNormal;
flat out vec3 lightDirInView;
flat out vec3 halfVecInView;
out vec4 varTexCoord;
out vec4 varColor;

void main()
{
    vec3 p = (modelViewMatrix * vec4(inPosition, 1.0)).xyz;
    // The light sits at the eye.
    lightDirInView = normalize(vec3(0.0) - p);
    vec3 v = normalize(vec3(0.0) - p);
    halfVecInView = normalize(lightDirInView + v);
    varNormal = normalize((normalMatrix * vec4(inNormal, 0.0)).xyz);
    varTexCoord = inTexCoord;
    varColor = inColor;
    gl_Position = MVP * vec4(inPosition, 1.0);
}
)";

// With is_lighting at 1 the alpha is forced to 1; any other value passes the vertex colour
// through, alpha included. For c = 0.5 and a normal pointing straight at the light, s = 1, lit =
// 0.5 + 0.5 = 1 and the output is 0.9.
const char* src_frag = R"(#version 150
#extension GL_EXT_gpu_shader4 : enable

uniform vec3 materialKd;
uniform vec3 materialKs;
uniform vec3 lightColor;
uniform float materialNs;
uniform int is_lighting;

flat in vec3 varNormal;
flat in vec3 lightDirInView;
flat in vec3 halfVecInView;
in vec4 varTexCoord;
in vec4 varColor;

out vec4 outColor;

void main()
{
    if (is_lighting == 1) {
        vec3 n = normalize(varNormal);
        vec3 l = normalize(lightDirInView);
        vec3 h = normalize(halfVecInView);
        vec3 c = varColor.rgb;
        float s = pow(clamp(dot(h, n), 0.0, 1.0), 5.0);
        // Both faces are lit alike; the vertex colour is diffuse and specular colour.
        vec3 lit = (c + c * s) * abs(dot(n, l));
        outColor = vec4(0.9 * lit, 1.0);
    } else {
        outColor = varColor;
    }
}
)";

// The two shaders go when the constructor is done; the program keeps them attached.
Program::Program()
    : Shader_prog(compiled_shader(GL_VERTEX_SHADER, src_vert),
                  compiled_shader(GL_FRAGMENT_SHADER, src_frag))
{
    // Linking is what applies these locations, so they must be bound before link().
    bind_attribute("inPosition", 0);
    bind_attribute("inNormal", 1);
    bind_attribute("inTexCoord", 2);
    bind_attribute("inColor", 3);
    // Called outside the assert so that the link still happens when NDEBUG removes the check.
    const int linked = link();
    assert(linked);
    (void)linked;
    phong_shader = this;
}

// The base destructor deletes the program after this body, so the pointer is cleared first.
Program::~Program()
{
    phong_shader = nullptr;
}

void init()
{
    holder().acquire();
}

void clear()
{
    holder().release();
}

} // namespace Shader_dd
