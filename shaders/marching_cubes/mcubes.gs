#version 150 compatibility
// Marching cubes, geometry stage: turns the grid point (i, j, k) into the triangles of the cube
// whose corner 0 is that point and corner 6 the point (i + 1, j + 1, k + 1).
//
// Texel (i, j, k) of dataFieldTex holds the value at world_start + (i + 0.5, j + 0.5, k + 0.5) *
// dataStep. Corners 0 to 3 form the face at the smaller z; the case index has bit c set when
// corner c is below isolevel. Triangles are emitted in the surface's own coordinates, through
// the fixed-function matrices.
//
// Only the grid points whose cube crosses the level are drawn (the fill finds them on the CPU),
// since a point that emits nothing costs about as much here. On the software renderer every
// point runs the whole stage (a branch only masks the points that skip it), so the time per draw
// follows the length of the code: the vertices are computed
// as they are emitted, and the normals come from gradients at the cube's corners (central
// differences, the same for the neighbouring cubes, so the shading is smooth across them) that
// reuse the cube's own values, 24 fetches in all.

layout(points) in;
layout(triangle_strip, max_vertices = 16) out;

uniform sampler3D dataFieldTex;
uniform isampler2D edgeTableTex; // texel (case, 0): the edge mask
uniform isampler2D triTableTex;  // texel (entry, case): the triangle list, -1 ended
uniform float isolevel;
uniform vec3 dataStep;
uniform vec3 world_start;
uniform vec3 world_size;
uniform vec3 vertDecals[8]; // offsets of the corners from corner 0, in world units

in vec3 v_grid_index[];

out vec3 g_eye_pos;
out vec3 g_eye_normal;
// The same vertex in the surface's own coordinates, captured at the first draw of a fill: the
// later draws, in every viewport, draw them again (mcubes_captured.vs and mcubes_captured.gs).
out vec3 g_obj_pos;
out vec3 g_obj_normal;

// Corner c's offset in the grid; corners c ^ 1, c ^ 3 and c ^ 4 are its neighbours along x, y
// and z.
const ivec3 k_corner[8] = ivec3[8](ivec3(0, 0, 0), ivec3(1, 0, 0), ivec3(1, 1, 0), ivec3(0, 1, 0),
                                   ivec3(0, 0, 1), ivec3(1, 0, 1), ivec3(1, 1, 1), ivec3(0, 1, 1));

const ivec2 k_edge[12] = ivec2[12](ivec2(0, 1), ivec2(1, 2), ivec2(2, 3), ivec2(3, 0),
                                   ivec2(4, 5), ivec2(5, 6), ivec2(6, 7), ivec2(7, 4),
                                   ivec2(0, 4), ivec2(1, 5), ivec2(2, 6), ivec2(3, 7));

ivec3 g_res;
float g_val[8];
vec3 g_grad[8];
vec3 g_corner0;

// The value at a grid index, the outermost layer standing for what lies beyond it (a fetch
// outside the texture is undefined).
float value_at(ivec3 idx)
{
    return texelFetch(dataFieldTex, clamp(idx, ivec3(0), g_res - ivec3(1)), 0).a;
}

void emit_vertex(int e)
{
    int a = k_edge[e].x;
    int b = k_edge[e].y;
    float mu = (isolevel - g_val[a]) / (g_val[b] - g_val[a]);
    vec4 p = vec4(g_corner0 + mix(vertDecals[a], vertDecals[b], mu), 1.0);
    vec3 n = mix(g_grad[a], g_grad[b], mu);
    g_obj_pos = p.xyz;
    g_obj_normal = n;
    g_eye_pos = (gl_ModelViewMatrix * p).xyz;
    g_eye_normal = gl_NormalMatrix * n;
    gl_Position = gl_ModelViewProjectionMatrix * p;
    EmitVertex();
}

void main()
{
    g_res = textureSize(dataFieldTex, 0);
    ivec3 base = ivec3(v_grid_index[0] + vec3(0.5));

    int cube = 0;
    for (int c = 0; c < 8; ++c) {
        g_val[c] = value_at(base + k_corner[c]);
        if (g_val[c] < isolevel) cube |= 1 << c;
    }
    int mask = texelFetch(edgeTableTex, ivec2(cube, 0), 0).a;
    if (mask == 0) return;

    // Differences per texel to per world unit: times res / world_size, written as a product so
    // that a flat box gives no infinity (only the direction matters).
    vec3 per_step = vec3(g_res) * vec3(world_size.y * world_size.z, world_size.x * world_size.z,
                                       world_size.x * world_size.y);
    for (int c = 0; c < 8; ++c) {
        ivec3 o = k_corner[c];
        ivec3 idx = base + o;
        float gx = o.x == 0 ? g_val[c ^ 1] - value_at(idx - ivec3(1, 0, 0))
                            : value_at(idx + ivec3(1, 0, 0)) - g_val[c ^ 1];
        float gy = o.y == 0 ? g_val[c ^ 3] - value_at(idx - ivec3(0, 1, 0))
                            : value_at(idx + ivec3(0, 1, 0)) - g_val[c ^ 3];
        float gz = o.z == 0 ? g_val[c ^ 4] - value_at(idx - ivec3(0, 0, 1))
                            : value_at(idx + ivec3(0, 0, 1)) - g_val[c ^ 4];
        g_grad[c] = vec3(gx, gy, gz) * per_step;
    }

    g_corner0 = world_start + (vec3(base) + vec3(0.5)) * dataStep;
    for (int t = 0; t < 15; t += 3) {
        int e0 = texelFetch(triTableTex, ivec2(t, cube), 0).a;
        if (e0 < 0) break;
        emit_vertex(e0);
        emit_vertex(texelFetch(triTableTex, ivec2(t + 1, cube), 0).a);
        emit_vertex(texelFetch(triTableTex, ivec2(t + 2, cube), 0).a);
        EndPrimitive();
    }
}
