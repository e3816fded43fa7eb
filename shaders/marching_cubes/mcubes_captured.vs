#version 150 compatibility
// Marching cubes, vertex stage of the captured triangles: the geometry stage's triangles, kept
// with their positions and normals in the surface's own coordinates, go through the current
// matrices exactly as that stage sends them, so that mcubes.fs shades the same pixels.

out vec3 g_eye_pos;
out vec3 g_eye_normal;

void main()
{
    vec4 p = vec4(gl_Vertex.xyz, 1.0);
    g_eye_pos = (gl_ModelViewMatrix * p).xyz;
    g_eye_normal = gl_NormalMatrix * gl_Normal;
    gl_Position = gl_ModelViewProjectionMatrix * p;
}
