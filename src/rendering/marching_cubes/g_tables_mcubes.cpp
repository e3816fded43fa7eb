#include "rendering/marching_cubes/g_tables_mcubes.hpp"

// The tables are derived at compile time from the corner and edge numbering, so that they follow
// from one rule instead of 4,352 hand-typed numbers:
//
// - On each face of the cube the level crosses 0, 2 or 4 edges. Two crossings make one segment.
//   Four crossings (the two corners below the level sit on a diagonal of the face) make two
//   segments that cut off the two corners below. The choice depends on the face's four corners
//   alone, so the two cubes that share a face make the same segments there: the surface is closed
//   across cubes.
// - Every crossed edge lies on two faces, so the segments chain into closed loops.
// - Each loop is oriented so that its normal points towards the corners below the level.
// - Each loop is cut into the triangles whose worst one faces the corners below best (on a
//   non-planar loop, such as the tube joining two diagonal corners, a plain fan would fold some
//   triangles away from them). Ties, as on planar loops, give the fan around the vertex two places
//   before the loop's smallest edge number, the loop's triangles in order around it.

namespace Marching_cubes {

constexpr int g_edge_corners[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                       {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};

namespace {

constexpr int k_corner_pos[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                    {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};

// The six faces, corners in cyclic order (consecutive corners share an edge).
constexpr int k_faces[6][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 1, 5, 4},
                               {3, 2, 6, 7}, {0, 3, 7, 4}, {1, 2, 6, 5}};

struct Tables
{
    int edge[256];
    int tri[256][16];
    int max_triangles;
};

struct Vec
{
    double x, y, z;
};

constexpr Vec sub(Vec a, Vec b)
{
    return Vec{a.x - b.x, a.y - b.y, a.z - b.z};
}

constexpr Vec add(Vec a, Vec b)
{
    return Vec{a.x + b.x, a.y + b.y, a.z + b.z};
}

constexpr Vec cross(Vec a, Vec b)
{
    return Vec{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

constexpr double dot(Vec a, Vec b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

constexpr Vec corner(int c)
{
    return Vec{double(k_corner_pos[c][0]), double(k_corner_pos[c][1]), double(k_corner_pos[c][2])};
}

constexpr int edge_between(int a, int b)
{
    for (int e = 0; e < 12; ++e)
        if ((g_edge_corners[e][0] == a && g_edge_corners[e][1] == b) ||
            (g_edge_corners[e][0] == b && g_edge_corners[e][1] == a))
            return e;
    return -1;
}

constexpr bool is_below(int cube, int c)
{
    return ((cube >> c) & 1) != 0;
}

struct Links
{
    int other[12][2];
    int count[12];

    constexpr void join(int a, int b)
    {
        other[a][count[a]++] = b;
        other[b][count[b]++] = a;
    }
};

constexpr Links face_segments(int cube)
{
    Links l{};
    for (const auto& f : k_faces) {
        int crossed[4] = {-1, -1, -1, -1};
        int nb = 0;
        for (int k = 0; k < 4; ++k)
            if (is_below(cube, f[k]) != is_below(cube, f[(k + 1) % 4]))
                crossed[nb++] = edge_between(f[k], f[(k + 1) % 4]);
        if (nb == 2) {
            l.join(crossed[0], crossed[1]);
        } else if (nb == 4) {
            for (int k = 0; k < 4; ++k)
                if (is_below(cube, f[k]))
                    l.join(edge_between(f[(k + 3) % 4], f[k]), edge_between(f[k], f[(k + 1) % 4]));
        }
    }
    return l;
}

constexpr Vec edge_point(int e)
{
    return add(corner(g_edge_corners[e][0]), corner(g_edge_corners[e][1]));
}

// From the above end of edge e to its below end.
constexpr Vec pull(int cube, int e)
{
    const int a = g_edge_corners[e][0], b = g_edge_corners[e][1];
    return is_below(cube, a) ? sub(corner(a), corner(b)) : sub(corner(b), corner(a));
}

// How well triangle (a, b, c) faces the corners below: the least, over its three edges, of its
// normal's component towards the edge's below end. Positive when it faces them on every edge.
constexpr double facing(int cube, int a, int b, int c)
{
    const Vec n = cross(sub(edge_point(b), edge_point(a)), sub(edge_point(c), edge_point(a)));
    const double da = dot(n, pull(cube, a)), db = dot(n, pull(cube, b)), dc = dot(n, pull(cube, c));
    const double least = da < db ? da : db;
    return least < dc ? least : dc;
}

// Triangulation of a loop that maximises its worst facing (a polygon-triangulation dynamic
// programme over sub-chains i..j). Ties keep the larger split, which makes a fan around l[0].
struct Triangulation
{
    double best[12][12];
    int split[12][12];
};

constexpr Triangulation best_triangulation(int cube, const int* l, int n)
{
    Triangulation tr{};
    for (int i = 0; i + 1 < n; ++i)
        tr.best[i][i + 1] = 1e300;
    for (int len = 2; len < n; ++len)
        for (int i = 0; i + len < n; ++i) {
            const int j = i + len;
            tr.best[i][j] = -1e300;
            for (int k = i + 1; k < j; ++k) {
                double v = facing(cube, l[i], l[k], l[j]);
                if (tr.best[i][k] < v) v = tr.best[i][k];
                if (tr.best[k][j] < v) v = tr.best[k][j];
                if (v >= tr.best[i][j]) {
                    tr.best[i][j] = v;
                    tr.split[i][j] = k;
                }
            }
        }
    return tr;
}

// Writes the triangles of chain i..j in order, each as (l[j], l[i], l[k]).
constexpr void emit(const Triangulation& tr, const int* l, int i, int j, int* row, int& nb_tri)
{
    if (j - i < 2) return;
    const int k = tr.split[i][j];
    emit(tr, l, i, k, row, nb_tri);
    if (nb_tri < 5) { // more is reported by the static_assert below
        row[3 * nb_tri + 0] = l[j];
        row[3 * nb_tri + 1] = l[i];
        row[3 * nb_tri + 2] = l[k];
    }
    ++nb_tri;
    emit(tr, l, k, j, row, nb_tri);
}

constexpr Tables build_tables()
{
    Tables t{};
    for (int cube = 0; cube < 256; ++cube) {
        int mask = 0;
        for (int e = 0; e < 12; ++e)
            if (is_below(cube, g_edge_corners[e][0]) != is_below(cube, g_edge_corners[e][1]))
                mask |= 1 << e;
        t.edge[cube] = mask;
        for (int& v : t.tri[cube])
            v = -1;

        const Links links = face_segments(cube);
        bool used[12] = {};
        int nb_tri = 0;
        // Increasing start edges: each loop starts at its smallest edge number.
        for (int start = 0; start < 12; ++start) {
            if (!(mask & (1 << start)) || used[start]) continue;
            int loop[12] = {};
            int n = 0;
            for (int prev = -1, cur = start;;) {
                loop[n++] = cur;
                used[cur] = true;
                const int next =
                    links.other[cur][0] != prev ? links.other[cur][0] : links.other[cur][1];
                prev = cur;
                cur = next;
                if (cur == start) break;
            }

            // Newell's normal of the loop against the pull towards the corners below.
            Vec normal{0, 0, 0}, towards_below{0, 0, 0};
            for (int k = 0; k < n; ++k) {
                normal = add(normal, cross(edge_point(loop[k]), edge_point(loop[(k + 1) % n])));
                towards_below = add(towards_below, pull(cube, loop[k]));
            }
            if (dot(normal, towards_below) < 0) {
                for (int k = 1; k < n - k; ++k) {
                    const int tmp = loop[k];
                    loop[k] = loop[n - k];
                    loop[n - k] = tmp;
                }
            }

            // Rotated so that the canonical fan's apex comes first.
            int l[12] = {};
            for (int j = 0; j < n; ++j)
                l[j] = loop[(j + n - 2) % n];
            Triangulation tr = best_triangulation(cube, l, n);
            emit(tr, l, 0, n - 1, t.tri[cube], nb_tri);
        }
        if (nb_tri > t.max_triangles) t.max_triangles = nb_tri;
    }
    return t;
}

constexpr Tables k_tables = build_tables();

static_assert(k_tables.max_triangles <= 5, "a case needs more than five triangles");

} // namespace

const int (&g_edge_table)[256] = k_tables.edge;
const int (&g_tri_table)[256][16] = k_tables.tri;

} // namespace Marching_cubes
