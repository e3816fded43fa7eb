#version 150 compatibility
// Marching cubes, geometry stage: turns the grid point (i, j, k) into the triangles of the cube
// whose corner 0 is that point and corner 6 the point (i + 1, j + 1, k + 1).
//
// Texel (i, j, k) of dataFieldTex holds the value at world_start + (i + 0.5, j + 0.5, k + 0.5) *
// dataStep. Corners 0 to 3 form the face at the smaller z; the case index has bit c set when
// corner c is below isolevel. Triangles are emitted in the surface's own coordinates, through
// the fixed-function matrices.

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

const ivec3 k_corner[8] = ivec3[8](ivec3(0, 0, 0), ivec3(1, 0, 0), ivec3(1, 1, 0), ivec3(0, 1, 0),
                                   ivec3(0, 0, 1), ivec3(1, 0, 1), ivec3(1, 1, 1), ivec3(0, 1, 1));

const ivec2 k_edge[12] = ivec2[12](ivec2(0, 1), ivec2(1, 2), ivec2(2, 3), ivec2(3, 0),
                                   ivec2(4, 5), ivec2(5, 6), ivec2(6, 7), ivec2(7, 4),
                                   ivec2(0, 4), ivec2(1, 5), ivec2(2, 6), ivec2(3, 7));

vec3 g_pos[12];      // crossing point on each edge, world units
vec3 g_texcoord[12]; // the same point in the values texture's coordinates (0 to 1 over the box)

// Central differences of the trilinearly filtered values, one texel apart, in world units. The
// division by the step is written as a product so that a flat box gives no infinity.
vec3 field_gradient(vec3 tc, vec3 texel)
{
    vec3 g;
    g.x = textureLod(dataFieldTex, tc + vec3(texel.x, 0.0, 0.0), 0.0).a -
          textureLod(dataFieldTex, tc - vec3(texel.x, 0.0, 0.0), 0.0).a;
    g.y = textureLod(dataFieldTex, tc + vec3(0.0, texel.y, 0.0), 0.0).a -
          textureLod(dataFieldTex, tc - vec3(0.0, texel.y, 0.0), 0.0).a;
    g.z = textureLod(dataFieldTex, tc + vec3(0.0, 0.0, texel.z), 0.0).a -
          textureLod(dataFieldTex, tc - vec3(0.0, 0.0, texel.z), 0.0).a;
    return g * vec3(dataStep.y * dataStep.z, dataStep.x * dataStep.z, dataStep.x * dataStep.y);
}

void emit_vertex(int e, vec3 texel)
{
    vec4 p = vec4(g_pos[e], 1.0);
    g_eye_pos = (gl_ModelViewMatrix * p).xyz;
    g_eye_normal = gl_NormalMatrix * field_gradient(g_texcoord[e], texel);
    gl_Position = gl_ModelViewProjectionMatrix * p;
    EmitVertex();
}

void main()
{
    ivec3 res = textureSize(dataFieldTex, 0);
    ivec3 base = ivec3(v_grid_index[0] + vec3(0.5));

    float val[8];
    int cube = 0;
    for (int c = 0; c < 8; ++c) {
        // The last layer has no next one: fetches stay inside the texture.
        ivec3 idx = min(base + k_corner[c], res - ivec3(1));
        val[c] = texelFetch(dataFieldTex, idx, 0).a;
        if (val[c] < isolevel) cube |= 1 << c;
    }
    int mask = texelFetch(edgeTableTex, ivec2(cube, 0), 0).a;
    if (mask == 0) return;

    vec3 corner0 = world_start + (vec3(base) + vec3(0.5)) * dataStep;
    vec3 texel = vec3(1.0) / vec3(res);
    for (int e = 0; e < 12; ++e) {
        g_pos[e] = vec3(0.0);
        g_texcoord[e] = vec3(0.0);
        if ((mask & (1 << e)) == 0) continue;
        int a = k_edge[e].x;
        int b = k_edge[e].y;
        float mu = (isolevel - val[a]) / (val[b] - val[a]);
        g_pos[e] = corner0 + mix(vertDecals[a], vertDecals[b], mu);
        g_texcoord[e] = (g_pos[e] - world_start) / world_size;
    }

    for (int t = 0; t < 15; t += 3) {
        int e0 = texelFetch(triTableTex, ivec2(t, cube), 0).a;
        if (e0 < 0) break;
        emit_vertex(e0, texel);
        emit_vertex(texelFetch(triTableTex, ivec2(t + 1, cube), 0).a, texel);
        emit_vertex(texelFetch(triTableTex, ivec2(t + 2, cube), 0).a, texel);
        EndPrimitive();
    }
}
