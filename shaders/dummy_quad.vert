#version 150 compatibility
// Textured screen quad, vertex stage: the corners come in normalised device
// coordinates through "vertex_coord", their texture coordinates through the
// fixed-function texture-coordinate array.

in vec2 vertex_coord;
out vec2 v_uv;

void main()
{
    v_uv = gl_MultiTexCoord0.st;
    gl_Position = vec4(vertex_coord, 0.0, 1.0);
}
