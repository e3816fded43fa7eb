#version 150 compatibility
// Normal map of the scene, vertex stage: geometry through the fixed-function
// arrays and matrices, normals carried to the fragment stage in eye space.

out vec3 v_normal; // eye-space normal, not normalised

void main()
{
    v_normal = gl_NormalMatrix * gl_Normal;
    gl_Position = ftransform();
}
