#version 150 compatibility
// Normal map of the scene, fragment stage: the eye-space unit normal of the
// side facing the viewer, mapped from [-1, 1] to [0, 1] per channel.

in vec3 v_normal;

void main()
{
    float len = length(v_normal);
    vec3 n = len > 0.0 ? v_normal / len : vec3(0.0, 0.0, 1.0);
    if (!gl_FrontFacing) n = -n;
    gl_FragColor = vec4(n * 0.5 + 0.5, 1.0);
}
