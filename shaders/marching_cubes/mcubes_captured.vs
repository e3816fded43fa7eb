#version 150 compatibility
// Marching cubes, vertex stage of the captured triangles: the triangles mcubes.gs emitted, kept
// with their positions and normals in the surface's own coordinates, go through the current
// matrices as that stage sends them.

out vec3 v_eye_pos;
out vec3 v_eye_normal;

void main()
{
    vec4 p = vec4(gl_Vertex.xyz, 1.0);
    v_eye_pos = (gl_ModelViewMatrix * p).xyz;
    v_eye_normal = gl_NormalMatrix * gl_Normal;
    gl_Position = gl_ModelViewProjectionMatrix * p;
}
