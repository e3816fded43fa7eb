// Depth peeling, the vertex stage of the passes that draw the transparent geometry (nearest
// layer and next layers), included by their vertex files: the geometry comes through the
// fixed-function arrays and matrices; the fragment stage lights it in eye space.

out vec3 v_pos;    // eye-space position
out vec3 v_normal; // eye-space normal, not normalised

void main()
{
    vec4 p = gl_ModelViewMatrix * gl_Vertex;
    v_pos = p.xyz / p.w;
    v_normal = gl_NormalMatrix * gl_Normal;
    gl_FrontColor = gl_Color;
    gl_BackColor = gl_Color;
    // ftransform() gives the same depths in every pass: peeling compares them exactly.
    gl_Position = ftransform();
}
