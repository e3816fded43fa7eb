#include "rendering/marching_cubes/grid_sampling.hpp"

#include "rendering/marching_cubes/fill_grid_thread.hpp"
#include "rendering/marching_cubes/grid_layout.hpp"

#include <QSemaphore>
#include <QThreadPool>

#include <cassert>
#include <memory>

namespace Marching_cubes {

namespace {

struct Grid
{
    Vec3i_cu res;
    Vec3_cu start;
    Vec3_cu step;
    std::vector<float>* field;
    QSemaphore* done; ///< released once per finished job
};

/// Runs one fill job and counts it done. The fill waits on this count rather than on
/// QThreadPool::waitForDone, which in Qt 5 also ends and deletes every pool thread, so each fill
/// paid for starting the whole pool again.
class Counted_job : public QRunnable
{
public:
    Counted_job(Fill_grid_thread* job, QSemaphore& done) : _job(job), _done(done)
    {
        setAutoDelete(true);
    }
    void run() override
    {
        _job->run();
        _done.release();
    }

private:
    std::unique_ptr<Fill_grid_thread> _job;
    QSemaphore& _done;
};

/// Cuts the block of `size` points at `offset` into octants, `level` times, and starts one job
/// per leaf. The upper half of an odd axis takes the extra point, so the blocks cover every
/// index once. Returns the number of jobs started.
int threaded_octree_fill(const Node_implicit_surface* surface, const Grid& grid, Vec3i_cu size,
                         int level, Vec3i_cu offset)
{
    const Vec3i_cu half(size.x / 2, size.y / 2, size.z / 2);
    int started = 0;
    for (int c = 0; c < 8; ++c) {
        const int bx = c & 1, by = (c >> 1) & 1, bz = c >> 2;
        const Vec3i_cu child_offset = offset + Vec3i_cu(bx * half.x, by * half.y, bz * half.z);
        const Vec3i_cu child_size(bx ? size.x - half.x : half.x, by ? size.y - half.y : half.y,
                                  bz ? size.z - half.z : half.z);
        if (level - 1 > 0) {
            started += threaded_octree_fill(surface, grid, child_size, level - 1, child_offset);
        } else {
            auto* job = new Fill_grid_thread(child_size, child_offset, grid.res, grid.start,
                                             grid.step, *grid.field, surface);
            // The wrapper owns the job now: the pool deletes the wrapper, not the job.
            job->setAutoDelete(false);
            QThreadPool::globalInstance()->start(new Counted_job(job, *grid.done), 0);
            ++started;
        }
    }
    return started;
}

} // namespace

void sample_grid(const Node_implicit_surface* surface, const BBox_cu& box, const Vec3i_cu& res,
                 std::vector<float>& field)
{
    assert(surface != nullptr);
    assert(int64_t(field.size()) == grid_point_count(res));
    QSemaphore done(0);
    const Grid grid{res, box.pmin.to_vec3(), world_step(box, res), &field, &done};
    done.acquire(threaded_octree_fill(surface, grid, res, 2, Vec3i_cu(0, 0, 0)));
}

} // namespace Marching_cubes
