#version 150 compatibility
// Blinn-Phong shading of meshes, vertex stage: positions, normals and texture
// coordinates come through the fixed-function arrays, everything is lit in eye
// space with the fixed-function matrices.

out vec3 v_pos;    // eye-space position
out vec3 v_normal; // eye-space normal, not normalised
out vec2 v_uv;
#ifdef TEXTURE_BUMP
in vec3 attr_Tangent;
out vec3 v_tangent; // eye-space direction in which u grows
#endif

void main()
{
    vec4 p = gl_ModelViewMatrix * gl_Vertex;
    v_pos = p.xyz / p.w;
    v_normal = gl_NormalMatrix * gl_Normal;
    v_uv = gl_MultiTexCoord0.st;
#ifdef TEXTURE_BUMP
    v_tangent = gl_NormalMatrix * attr_Tangent;
#endif
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
}
