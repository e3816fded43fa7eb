#pragma once

#include "utils/vec3_cu.hpp"
#include "utils/vec3i_cu.hpp"

#include <QRunnable>

#include <vector>

class Node_implicit_surface;

namespace Marching_cubes {

/// One job of the threaded grid fill: samples the surface at the cell centres of one block of the
/// grid and writes them into the shared value vector. Jobs write disjoint entries, so they take no
/// lock. The pool deletes the job once it has run.
class Fill_grid_thread : public QRunnable
{
public:
    Fill_grid_thread(Vec3i_cu size, Vec3i_cu offset, Vec3i_cu res, Vec3_cu start, Vec3_cu step,
                     std::vector<float>& field, const Node_implicit_surface* surface);

    void run() override;

    ~Fill_grid_thread() override {}

    Vec3i_cu _size;   ///< extent of the block in grid points per axis
    Vec3i_cu _offset; ///< grid index of the block's first point
    Vec3i_cu _res;    ///< grid resolution
    Vec3_cu _start;   ///< the grid's corner pmin
    Vec3_cu _step;    ///< world step between grid points
    std::vector<float>* _field;
    const Node_implicit_surface* _surface; ///< not owned
};

} // namespace Marching_cubes
