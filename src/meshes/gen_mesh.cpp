/*
 * Builds simple shapes as plain float and int arrays: points and normals from sines and cosines or
 * small tables, and index lists that join them. The generators work out the vertex and primitive
 * counts first, allocate arrays of exactly that size, then fill them. Where running counters are
 * kept, closing asserts compare them with those counts, so a change to a loop needs the matching
 * change to the formula above it. The cylinder and the cone share one routine for their sides, and
 * the wire cylinder copies its two ends from a temporary circle. No state is kept between calls.
 */
#include "meshes/gen_mesh.hpp"

#include <cassert>
#include <cmath>

namespace Gen_mesh {

namespace {

// Taken in double precision; angular steps are the double quotient rounded to float.
const double k_2pi = 6.283185307179586;
const double k_pi = 3.141592653589793;
const double k_pi_2 = 1.5707963267948966;

// Allocates the record and its three arrays, whose contents stay uninitialised until the generator
// writes them. nb_idx counts single indices, not primitives: 24 triangles need 72. The primitive
// count has a different name in each record type, so the caller sets it.
template <class Data> Data* alloc_data(int nb_vert, int nb_idx)
{
    Data* d = new Data;
    d->nb_vert = nb_vert;
    d->vertex = new float[3 * nb_vert];
    d->normals = new float[3 * nb_vert];
    d->index = new int[nb_idx];
    return d;
}

// v is a vertex number, not a float offset: vertex 2 fills floats 6, 7 and 8. The same call writes
// positions and normals.
void set3(float* arr, int v, float x, float y, float z)
{
    arr[3 * v + 0] = x;
    arr[3 * v + 1] = y;
    arr[3 * v + 2] = z;
}

// Appends one triangle and advances the caller's counter, so successive loops and helpers carry on
// where the last one stopped. nb_tri serves only the assert that keeps the write inside the index
// array.
void set_tri(int* idx, int& tri_idx, int nb_tri, int a, int b, int c)
{
    assert(tri_idx < nb_tri);
    idx[3 * tri_idx + 0] = a;
    idx[3 * tri_idx + 1] = b;
    idx[3 * tri_idx + 2] = c;
    ++tri_idx;
}

/// The side bands shared by the cylinder and the cone: for each band between
/// ring l and l + 1, the quads (s+j, s+j', t+j) and (s+j', t+j, t+j').
void side_bands(int* idx, int& tri_idx, int nb_tri, int nb_bands, int res)
{
    // Relies on rings stored one after the other from vertex 0, with res vertices each. nb_bands
    // is therefore one less than the number of rings.
    for (int l = 0; l < nb_bands; ++l) {
        const int s = l * res;
        const int t = s + res;
        for (int j = 0; j < res; ++j) {
            // The modulo joins the last vertex of a ring to its first: with res = 4, j = 3 gives
            // jn = 0. No seam vertex is duplicated.
            const int jn = (j + 1) % res;
            set_tri(idx, tri_idx, nb_tri, s + j, s + jn, t + j);
            set_tri(idx, tri_idx, nb_tri, s + jn, t + j, t + jn);
        }
    }
}

// Asserts that each index names an existing vertex, from 0 to nb_vert - 1. It reads nb_tri from
// the record, so that field must be set before the call.
void check_tri_indices(const Tri_Mesh_data* d)
{
    const int* tri = d->index;
    const int nb_vert = d->nb_vert;
    for (int i = 0; i < d->nb_tri * 3; ++i) {
        assert(tri[i] >= 0);
        assert(tri[i] < (int)nb_vert);
    }
}

// Appends one segment and advances the counter. There is no bound check here; the callers compare
// lidx with their segment count once they have finished.
void set_line(int* idx, int& lidx, int a, int b)
{
    idx[2 * lidx + 0] = a;
    idx[2 * lidx + 1] = b;
    ++lidx;
}

/// res points of a circle in the z = 0 plane, the i-th at angle i * step.
void circle_points(Line_data* d, float radius, int res, float step)
{
    for (int i = 0; i < res; ++i) {
        const float a = (float)i * step;
        // The cosine and sine pair is already a unit vector, so it is the outward normal, and the
        // position is the same pair scaled by radius.
        const float c = std::cos(a);
        const float s = std::sin(a);
        set3(d->vertex, i, radius * c, radius * s, 0.f);
        set3(d->normals, i, c, s, 0.f);
    }
}

} // namespace

Tri_Mesh_data* sphere(float radius, int res)
{
    // clang-format off
    assert(res>1);
    // clang-format on
    const int nb_vert = res * (res - 1) + 2;
    // The res - 2 bands between rings hold 2 * res triangles each, and the two polar fans hold res
    // each. For res = 4 that is 16 + 8 = 24 triangles, over 4 * 3 + 2 = 14 vertices.
    const int nb_tri = 2 * res * (res - 1);
    Tri_Mesh_data* sphere = alloc_data<Tri_Mesh_data>(nb_vert, 3 * nb_tri);
    sphere->nb_tri = nb_tri;

    const float d_theta = (float)(k_2pi / res);
    const float d_phi = (float)(k_pi / res);

    // res - 1 rings from south to north, res vertices each.
    int vert_idx = 0;
    // The first ring lies one step above the south pole, since the poles are single vertices added
    // later. For res = 4 the rings are at latitudes of about -45, 0 and 45 degrees.
    float phi = (float)((double)d_phi - k_pi_2);
    for (int k = 0; k < res - 1; ++k) {
        const float cp = std::cos(phi);
        const float sp = std::sin(phi);
        float theta = 0.f;
        for (int j = 0; j < res; ++j) {
            // The first azimuth is exactly 0 so the seam lies on the xz plane.
            const float ct = j == 0 ? 1.f : std::cos(theta);
            const float st = j == 0 ? 0.f : std::sin(theta);
            const float nx = ct * cp, ny = st * cp, nz = sp;
            set3(sphere->normals, vert_idx, nx, ny, nz);
            set3(sphere->vertex, vert_idx, radius * nx, radius * ny, radius * nz);
            ++vert_idx;
            theta += d_theta;
        }
        phi += d_phi;
    }
    // The poles take the two numbers after the rings, north first: 12 and 13 for res = 4. The fans
    // below depend on these numbers.
    const int north = vert_idx++;
    set3(sphere->vertex, north, 0.f, 0.f, radius);
    set3(sphere->normals, north, 0.f, 0.f, 1.f);
    const int south = vert_idx++;
    set3(sphere->vertex, south, 0.f, 0.f, -radius);
    set3(sphere->normals, south, 0.f, 0.f, -1.f);
    assert(vert_idx == nb_vert);

    int tri_idx = 0;
    int* idx = sphere->index;
    // With res = 2 there is a single ring and this loop does nothing, so the two fans alone close
    // the shape.
    for (int k = 0; k < res - 2; ++k) {
        const int s = k * res;
        const int t = s + res;
        for (int j = 0; j < res; ++j) {
            const int jn = (j + 1) % res;
            set_tri(idx, tri_idx, nb_tri, s + j, s + jn, t + j);
            // Both triangles of a quad, and both polar fans, list their vertices counter-clockwise
            // as seen from outside. Keep that order when editing, or the facing of the surface
            // becomes inconsistent.
            set_tri(idx, tri_idx, nb_tri, t + jn, t + j, s + jn);
        }
    }
    for (int j = 0; j < res; ++j)
        set_tri(idx, tri_idx, nb_tri, (j + 1) % res, j, south);
    // Start of the northernmost ring: for res = 4 it is vertex 8, and the ring holds 8 to 11.
    const int last = res * (res - 2);
    for (int j = 0; j < res; ++j)
        set_tri(idx, tri_idx, nb_tri, north, last + j, last + (j + 1) % res);
    assert(tri_idx == nb_tri);

    for (int i = 0; i < nb_tri * 3; ++i)
        assert(sphere->index[i] < (int)nb_vert);
    return sphere;
}

Tri_Mesh_data* cylinder(float length, float radius, int len_res, int res, bool caps)
{
    assert(res > 3);
    assert(len_res >= 1);
    const int nb_rings = len_res + 2;
    const int nb_vert = res * nb_rings + (caps ? 2 : 0);
    // There is one band fewer than rings, hence len_res + 1, and each cap adds a fan of res
    // triangles. With len_res = 1, res = 4 and caps, that gives 16 + 8 = 24 triangles on 14
    // vertices.
    const int nb_tri = 2 * res * (len_res + 1) + (caps ? 2 * res : 0);
    Tri_Mesh_data* cyl = alloc_data<Tri_Mesh_data>(nb_vert, 3 * nb_tri);
    cyl->nb_tri = nb_tri;

    const float d_theta = (float)(k_2pi / res);
    const float d_z = length / (float)len_res;

    int vert_idx = 0;
    for (int i = 0; i < nb_rings; ++i) {
        const float z = (float)i * d_z;
        for (int j = 0; j < res; ++j) {
            const float a = (float)j * d_theta;
            const float c = std::cos(a);
            const float s = std::sin(a);
            set3(cyl->vertex, vert_idx, radius * c, radius * s, z);
            set3(cyl->normals, vert_idx, c, s, 0.f);
            ++vert_idx;
        }
    }
    // These numbers name real vertices only when caps is true; both uses sit inside that
    // condition.
    const int bottom = vert_idx;
    const int top = vert_idx + 1;
    if (caps) {
        set3(cyl->vertex, vert_idx, 0.f, 0.f, -0.5f * radius);
        set3(cyl->normals, vert_idx, 0.f, 0.f, -1.f);
        ++vert_idx;
        set3(cyl->vertex, vert_idx, 0.f, 0.f, (float)(len_res + 1) * d_z + 0.5f * radius);
        set3(cyl->normals, vert_idx, 0.f, 0.f, 1.f);
        ++vert_idx;
    }
    assert(vert_idx == nb_vert);

    int tri_idx = 0;
    side_bands(cyl->index, tri_idx, nb_tri, len_res + 1, res);
    if (caps) {
        const int last = (len_res + 1) * res;
        for (int j = 0; j < res; ++j)
            set_tri(cyl->index, tri_idx, nb_tri, bottom, j, (j + 1) % res);
        for (int j = 0; j < res; ++j)
            set_tri(cyl->index, tri_idx, nb_tri, top, last + j, last + (j + 1) % res);
    }
    assert(tri_idx == nb_tri);
    check_tri_indices(cyl);
    return cyl;
}

Tri_Mesh_data* cone(float radius, float height, int res)
{
    // clang-format off
    assert(res>1);
    // clang-format on
    assert(height != 0.f);
    const int nb_vert = res * res + 2;
    // The res - 1 bands give 2 * res triangles each, and the base and apex fans give res each: 24
    // + 8 = 32 for res = 4.
    const int nb_tri = 2 * res * res;
    Tri_Mesh_data* cone = alloc_data<Tri_Mesh_data>(nb_vert, 3 * nb_tri);
    cone->nb_tri = nb_tri;

    const float d_theta = (float)(k_2pi / res);
    const float d_h = height / (float)res;
    const float rh = radius / height;

    int vert_idx = 0;
    for (int i = 0; i < res; ++i) {
        const float h = (float)i * d_h;
        // Shrink factor of the ring radius, from 1 at the base down to 1 / res on the last ring.
        // It never reaches 0, so the tip is a separate vertex closed by its own fan.
        const float e = (height - h) / height;
        const float z = h * radius;
        for (int j = 0; j < res; ++j) {
            const float a = (float)j * d_theta;
            const float c = std::cos(a);
            const float s = std::sin(a);
            set3(cone->vertex, vert_idx, radius * e * c, radius * e * s, z);
            set3(cone->normals, vert_idx, 2.f * e * c, 2.f * e * s, 2.f * rh * rh);
            ++vert_idx;
        }
    }
    const int centre = vert_idx++;
    set3(cone->vertex, centre, 0.f, 0.f, 0.f);
    set3(cone->normals, centre, 0.f, 0.f, -1.f);
    const int apex = vert_idx++;
    set3(cone->vertex, apex, 0.f, 0.f, (float)res * d_h);
    set3(cone->normals, apex, 0.f, 0.f, 1.f);
    assert(vert_idx == nb_vert);

    int tri_idx = 0;
    side_bands(cone->index, tri_idx, nb_tri, res - 1, res);
    for (int j = 0; j < res; ++j)
        set_tri(cone->index, tri_idx, nb_tri, centre, j, (j + 1) % res);
    const int last = (res - 1) * res;
    for (int j = 0; j < res; ++j)
        set_tri(cone->index, tri_idx, nb_tri, apex, last + j, last + (j + 1) % res);
    assert(tri_idx == nb_tri);

    for (int i = 0; i < nb_tri * 3; ++i)
        assert(cone->index[i] < (int)nb_vert);
    return cone;
}

Quad_Mesh_data* cube()
{
    // Four corners and the outward normal of each face.
    static const float corners[6][4][3] = {
        {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}}, {{0, 1, 0}, {1, 1, 0}, {1, 1, 1}, {0, 1, 1}},
        {{0, 0, 0}, {0, 0, 1}, {0, 1, 1}, {0, 1, 0}}, {{1, 0, 0}, {1, 0, 1}, {1, 1, 1}, {1, 1, 0}},
        {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}}, {{0, 0, 1}, {0, 1, 1}, {1, 1, 1}, {1, 0, 1}}};
    static const float normals[6][3] = {{0, -1, 0}, {0, 1, 0},  {-1, 0, 0},
                                        {1, 0, 0},  {0, 0, -1}, {0, 0, 1}};

    // Corners are not shared between faces because each face needs its own normal: 6 * 4 = 24
    // vertices, and the index list simply counts from 0 to 23. Row q of both tables must describe
    // the same face.
    Quad_Mesh_data* cube = alloc_data<Quad_Mesh_data>(24, 24);
    cube->nb_quad = 6;
    for (int q = 0; q < 6; ++q) {
        for (int c = 0; c < 4; ++c) {
            const int v = 4 * q + c;
            set3(cube->vertex, v, corners[q][c][0], corners[q][c][1], corners[q][c][2]);
            set3(cube->normals, v, normals[q][0], normals[q][1], normals[q][2]);
            cube->index[v] = v;
        }
    }
    return cube;
}

Line_data* circle(float radius, int res, float angle)
{
    assert(res > 3);
    const int nb_vert = res;
    const int nb_line = res;
    Line_data* circle = alloc_data<Line_data>(nb_vert, 2 * nb_line);
    circle->nb_line = nb_line;
    // Dividing by res leaves the last point one step short of angle, so a full turn has no
    // duplicate point. With res = 4 the points are at 0, 90, 180 and 270 degrees, and segment 3 to
    // 0 closes the loop.
    circle_points(circle, radius, res, angle / (float)res);
    int vidx = res;
    int lidx = 0;
    for (int i = 0; i < res; ++i)
        set_line(circle->index, lidx, i, (i + 1) % res);
    assert(nb_vert == vidx);
    assert(nb_line == lidx);
    return circle;
}

Line_data* arc(float radius, int res, float angle)
{
    assert(res > 3);
    const int nb_vert = res;
    const int nb_line = res - 1;
    Line_data* arc = alloc_data<Line_data>(nb_vert, 2 * nb_line);
    arc->nb_line = nb_line;
    // res - 1 steps so the last point lies on angle itself.
    circle_points(arc, radius, res, angle / (float)(res - 1));
    int vidx = res;
    int lidx = 0;
    for (int i = 0; i < res - 1; ++i)
        set_line(arc->index, lidx, i, i + 1);
    assert(nb_vert == vidx);
    assert(nb_line == lidx);
    return arc;
}

Line_data* grid(float width, float height, int res_x, int res_y)
{
    assert(res_x >= 1);
    assert(res_y >= 1);
    // A count of cells needs one more line than cells in each direction. With res_x = 2 and res_y
    // = 1 there are 3 + 2 = 5 lines and 10 vertices, as crossing lines share none.
    const int nb_line = res_x + res_y + 2;
    const int nb_vert = 2 * nb_line;
    Line_data* grid = alloc_data<Line_data>(nb_vert, 2 * nb_line);
    grid->nb_line = nb_line;

    int vidx = 0;
    int lidx = 0;
    const float step_y = height / (float)res_y;
    for (int i = 0; i <= res_y; ++i) {
        const float y = (float)i * step_y - height / 2.f;
        set3(grid->vertex, vidx, -width / 2.f, y, 0.f);
        set3(grid->vertex, vidx + 1, width / 2.f, y, 0.f);
        set_line(grid->index, lidx, vidx, vidx + 1);
        vidx += 2;
    }
    const float step_x = width / (float)res_x;
    for (int i = 0; i <= res_x; ++i) {
        const float x = (float)i * step_x - width / 2.f;
        set3(grid->vertex, vidx, x, -height / 2.f, 0.f);
        set3(grid->vertex, vidx + 1, x, height / 2.f, 0.f);
        set_line(grid->index, lidx, vidx, vidx + 1);
        vidx += 2;
    }
    for (int v = 0; v < nb_vert; ++v)
        set3(grid->normals, v, 0.f, 0.f, 1.f);
    assert(nb_vert == vidx);
    assert(nb_line == lidx);
    return grid;
}

Line_data* cylinder_cage(float length, float radius, int caps_res, int nb_lines)
{
    assert(caps_res > 3);
    assert(nb_lines >= 0);
    // Each lengthwise line has two vertices of its own, not shared with the circles. With nb_lines
    // = 4 and caps_res = 8 there are 8 + 16 = 24 vertices and 4 + 16 = 20 segments.
    const int nb_vert = 2 * (nb_lines + caps_res);
    const int nb_line = nb_lines + 2 * caps_res;
    Line_data* cyl_cage = alloc_data<Line_data>(nb_vert, 2 * nb_line);
    cyl_cage->nb_line = nb_line;

    int vidx = 0;
    int lidx = 0;
    // Zero lines is accepted and leaves just the two circles; the test also keeps the step from
    // dividing by zero.
    if (nb_lines > 0) {
        const float step = (float)(k_2pi / nb_lines);
        for (int i = 0; i < nb_lines; ++i) {
            const float a = (float)i * step;
            const float c = std::cos(a);
            const float s = std::sin(a);
            set3(cyl_cage->vertex, vidx, radius * c, radius * s, 0.f);
            set3(cyl_cage->normals, vidx, c, s, 0.f);
            set3(cyl_cage->vertex, vidx + 1, radius * c, radius * s, length);
            set3(cyl_cage->normals, vidx + 1, c, s, 0.f);
            set_line(cyl_cage->index, lidx, vidx, vidx + 1);
            vidx += 2;
        }
    }

    // A scratch circle at z = 0, copied once for each end with only z shifted. This function owns
    // it and must free it after the second copy.
    Line_data* ring = circle(radius, caps_res, (float)k_2pi);
    for (int end = 0; end < 2; ++end) {
        // Ring indices are relative to this start, because the lengthwise lines and the first
        // circle come earlier in the same array: 8, then 16, in the example above.
        const int first = vidx;
        const float dz = end == 0 ? 0.f : length;
        for (int k = 0; k < caps_res; ++k) {
            const float* p = ring->vertex + 3 * k;
            const float* n = ring->normals + 3 * k;
            set3(cyl_cage->vertex, vidx, p[0], p[1], p[2] + dz);
            set3(cyl_cage->normals, vidx, n[0], n[1], n[2]);
            ++vidx;
        }
        for (int k = 0; k < caps_res; ++k)
            set_line(cyl_cage->index, lidx, first + k, first + (k + 1) % caps_res);
    }
    delete_data(ring);

    assert(nb_vert == vidx);
    assert(nb_line == lidx);
    for (int i = 0; i < nb_line * 2; ++i)
        assert(cyl_cage->index[i] < (int)nb_vert);
    return cyl_cage;
}

} // namespace Gen_mesh
