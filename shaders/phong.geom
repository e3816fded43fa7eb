#version 150 compatibility
// Blinn-Phong shading of meshes, geometry stage: passes each triangle through.

layout(triangles) in;
layout(triangle_strip, max_vertices = 256) out;

in vec3 v_pos[];
in vec3 v_normal[];
in vec2 v_uv[];
out vec3 g_pos;
out vec3 g_normal;
out vec2 g_uv;
#ifdef TEXTURE_BUMP
in vec3 v_tangent[];
out vec3 g_tangent;
#endif

void main()
{
    for (int i = 0; i < 3; ++i) {
        g_pos = v_pos[i];
        g_normal = v_normal[i];
        g_uv = v_uv[i];
#ifdef TEXTURE_BUMP
        g_tangent = v_tangent[i];
#endif
        gl_Position = gl_in[i].gl_Position;
        EmitVertex();
    }
    EndPrimitive();
}
