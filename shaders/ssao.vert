#version 150 compatibility
// Screen-space ambient occlusion, vertex stage: a screen quad given in
// normalised device coordinates with texture coordinates from 0 to 1.

out vec2 v_uv;

void main()
{
    v_uv = gl_MultiTexCoord0.st;
    gl_Position = vec4(gl_Vertex.xy, 0.0, 1.0);
}
