#version 150 compatibility
// Marching cubes, vertex stage: one point per grid point, whose position is the point's integer
// grid index (i, j, k). The geometry stage does the work.

out vec3 v_grid_index;

void main()
{
    v_grid_index = gl_Vertex.xyz;
    gl_Position = gl_Vertex;
}
