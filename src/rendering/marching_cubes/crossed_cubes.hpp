#pragma once

// Which cubes of the marching-cubes grid the level crosses. The GPU pass turns one grid point into
// the triangles of its cube, and on a software driver it costs about as much for a cube that
// yields nothing as for one that yields triangles; only a few percent of the cubes meet the
// surface, so only their grid points are drawn.
//
// The cube of grid point (i, j, k) is the one the geometry stage reads: corner c at
// (i, j, k) + k_corner[c], each index clamped to the last layer of its axis, so that the cubes of
// the last layer repeat its values (and still cross the level along the other axes). Bit c of
// its case is set when the value at corner c is below the level.

#include "utils/vec3_cu.hpp"
#include "utils/vec3i_cu.hpp"

#include <cstdint>
#include <vector>

namespace Marching_cubes {

/// The case of the cube at grid point (i, j, k) of the values in `field` (res.x * res.y * res.z of
/// them, in grid_index order), with the corners fetched and clamped as the geometry stage does.
int cube_case(const std::vector<float>& field, const Vec3i_cu& res, int i, int j, int k,
              float isolevel);

/// Number of triangles the tables give for a case (0 for cases 0 and 255).
int case_triangles(int cube);

/// Whether the driver may place the value on either side of the level: a NaN (whose ordering a
/// shader need not follow) or a value the driver may flush to zero (a subnormal) that would then
/// change sides. Such a corner makes the cube's case unknown on the CPU.
bool value_side_unknown(float value, float isolevel);

/// The grid points whose cube the level crosses, collected from a filled value vector.
class Crossed_cubes
{
public:
    /// Replaces the collection by the crossed cubes of `field` at resolution res: the z layers are
    /// cut into slabs (of enough cubes to be worth a job) scanned by jobs on Qt's global thread
    /// pool and by the calling thread, and the call returns once every slab is scanned. Each slab
    /// keeps its own points in grid order and the slabs follow each other in z, so the points come
    /// in grid_index order whatever the threads do. A cube with a corner whose side is unknown
    /// (value_side_unknown) is collected too, and makes the triangle count inexact. No OpenGL call
    /// is made.
    void collect(const std::vector<float>& field, const Vec3i_cu& res, float isolevel);

    /// Forgets the points and releases their storage.
    void clear();

    /// Grid points collected.
    int64_t points() const { return _points; }

    /// Triangles the tables give for the collected cubes (with `exact()` false, for those whose
    /// case is known).
    int64_t triangles() const { return _triangles; }

    /// Whether `triangles()` is what any driver draws: no corner had an unknown side.
    bool exact() const { return _unknown == 0; }

    /// The points as runs in grid order: f(const Vec3_cu* points, int64_t count) for each run.
    template <class F> void for_each_run(F&& f) const
    {
        for (const Slab& s : _slabs)
            if (!s.points.empty()) f(s.points.data(), int64_t(s.points.size()));
    }

private:
    struct Slab
    {
        int k0 = 0, k1 = 0; ///< the layers of grid points scanned, [k0, k1)
        std::vector<Vec3_cu> points;
        int64_t triangles = 0;
        int64_t unknown = 0;
    };

    static void scan(const std::vector<float>& field, const Vec3i_cu& res, float isolevel,
                     Slab& slab);

    std::vector<Slab> _slabs;
    int64_t _points = 0;
    int64_t _triangles = 0;
    int64_t _unknown = 0;
};

} // namespace Marching_cubes
