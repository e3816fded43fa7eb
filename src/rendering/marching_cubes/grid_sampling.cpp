#include "rendering/marching_cubes/grid_sampling.hpp"

#include "rendering/marching_cubes/fill_grid_thread.hpp"
#include "rendering/marching_cubes/grid_layout.hpp"

#include <QThreadPool>

#include <cassert>

namespace Marching_cubes {

namespace {

struct Grid
{
    Vec3i_cu res;
    Vec3_cu start;
    Vec3_cu step;
    std::vector<float>* field;
};

/// Cuts the block of `size` points at `offset` into octants, `level` times, and starts one job
/// per leaf. The upper half of an odd axis takes the extra point, so the blocks cover every
/// index once.
void threaded_octree_fill(const Node_implicit_surface* surface, const Grid& grid, Vec3i_cu size,
                          int level, Vec3i_cu offset)
{
    const Vec3i_cu half(size.x / 2, size.y / 2, size.z / 2);
    for (int c = 0; c < 8; ++c) {
        const int bx = c & 1, by = (c >> 1) & 1, bz = c >> 2;
        const Vec3i_cu child_offset = offset + Vec3i_cu(bx * half.x, by * half.y, bz * half.z);
        const Vec3i_cu child_size(bx ? size.x - half.x : half.x, by ? size.y - half.y : half.y,
                                  bz ? size.z - half.z : half.z);
        if (level - 1 > 0) {
            threaded_octree_fill(surface, grid, child_size, level - 1, child_offset);
        } else {
            auto* job = new Fill_grid_thread(child_size, child_offset, grid.res, grid.start,
                                             grid.step, *grid.field, surface);
            QThreadPool::globalInstance()->start(job, 0);
        }
    }
}

} // namespace

void sample_grid(const Node_implicit_surface* surface, const BBox_cu& box, const Vec3i_cu& res,
                 std::vector<float>& field)
{
    assert(surface != nullptr);
    assert(int64_t(field.size()) == grid_point_count(res));
    const Grid grid{res, box.pmin.to_vec3(), world_step(box, res), &field};
    threaded_octree_fill(surface, grid, res, 2, Vec3i_cu(0, 0, 0));
    QThreadPool::globalInstance()->waitForDone();
}

} // namespace Marching_cubes
