#version 150 compatibility
// Marching cubes, geometry stage of the captured triangles: passes each triangle on unchanged.
// The software renderer places the triangles of a geometry stage a little differently from those
// of a vertex stage (a few pixels of a picture one colour step apart, now and then one more or
// less at an edge); through a geometry stage the captured triangles give exactly the pixels that
// mcubes.gs gives.

layout(triangles) in;
layout(triangle_strip, max_vertices = 3) out;

in vec3 v_eye_pos[];
in vec3 v_eye_normal[];

out vec3 g_eye_pos;
out vec3 g_eye_normal;

void main()
{
    for (int i = 0; i < 3; ++i) {
        g_eye_pos = v_eye_pos[i];
        g_eye_normal = v_eye_normal[i];
        gl_Position = gl_in[i].gl_Position;
        EmitVertex();
    }
    EndPrimitive();
}
