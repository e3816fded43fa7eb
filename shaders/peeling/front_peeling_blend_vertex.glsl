#version 150 compatibility
// Depth peeling, blend pass, vertex stage: the quad over the whole viewport.

void main()
{
    gl_Position = ftransform();
}
