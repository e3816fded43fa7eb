/*
 * Evaluates the surface at each cell centre of one block, unrolling a single counter into grid
 * indices, and stores the values in the vector shared by the whole grid.
 */
#include "rendering/marching_cubes/fill_grid_thread.hpp"

#include "hrbf/node_implicit_surface.hpp"
#include "rendering/marching_cubes/grid_layout.hpp"

#include <cassert>

namespace Marching_cubes {

Fill_grid_thread::Fill_grid_thread(Vec3i_cu size, Vec3i_cu offset, Vec3i_cu res, Vec3_cu start,
                                   Vec3_cu step, std::vector<float>& field,
                                   const Node_implicit_surface* surface)
    : _size(size), _offset(offset), _res(res), _start(start), _step(step), _field(&field),
      _surface(surface)
{
    setAutoDelete(true);
}

void Fill_grid_thread::run()
{
    const int64_t n = grid_point_count(_size);
    // Halving an axis of one point leaves an empty block, which has nothing to sample.
    if (n <= 0) return;
    std::vector<float>& field = *_field;
    for (int64_t t = 0; t < n; ++t) {
        // x runs fastest: in a 4 by 3 by 2 block, t = 17 is local point (1, 1, 1).
        const int i = _offset.x + int(t % _size.x);
        const int j = _offset.y + int((t / _size.x) % _size.y);
        const int k = _offset.z + int(t / (int64_t(_size.x) * _size.y));
        const int64_t index = grid_index(i, j, k, _res);
        assert(index >= 0 && index < int64_t(field.size()));
        const Vec3_cu p(cell_centre(i, _start.x, _step.x), cell_centre(j, _start.y, _step.y),
                        cell_centre(k, _start.z, _step.z));
        field[size_t(index)] = _surface->f(p);
    }
}

} // namespace Marching_cubes
