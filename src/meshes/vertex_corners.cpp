#include "meshes/vertex_corners.hpp"

#include "utils/parallel_ranges.hpp"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <vector>

namespace Mesh_topo {

namespace {

/// A counting sort of the corners [0, nb_corner) of 'faces' whose vertices lie in
/// [first_vert, first_vert + nb_vert), listed in increasing order in 'in' (all corners when
/// null): the starts of those vertices (from 'base' on) and their corners, in order, into
/// 'out' from base on.
void count_and_place(const int* faces, const int* in, int nb_in, int first_vert, int nb_vert,
                     int base, int* start, int* out)
{
    std::vector<int> next(static_cast<std::size_t>(nb_vert) + 1, 0);
    auto corner = [&](int i) { return in ? in[i] : i; };
    for (int i = 0; i < nb_in; ++i)
        ++next[std::size_t(faces[corner(i)] - first_vert) + 1];
    next[0] = base;
    for (int v = 0; v < nb_vert; ++v) {
        next[std::size_t(v) + 1] += next[std::size_t(v)];
        start[first_vert + v] = next[std::size_t(v)];
    }
    for (int i = 0; i < nb_in; ++i) {
        const int c = corner(i);
        out[next[std::size_t(faces[c] - first_vert)]++] = c;
    }
}

} // namespace

void group_corners(int nb_vert, const int* faces, int nb_corner, Vertex_corners& out,
                   int nb_threads)
{
    out.nb_vert = nb_vert;
    out.start.reset(new int[std::size_t(nb_vert) + 1]);
    out.corners.reset(new int[std::size_t(nb_corner)]);
    out.start[nb_vert] = nb_corner;

    auto check = [nb_vert](int v) {
        // clang-format off
        assert(v>=0);
        // clang-format on
        assert(v < nb_vert);
        (void)v;
        (void)nb_vert;
    };
    const int nb = Parallel::nb_ranges(std::max(nb_corner, nb_vert), nb_threads);
    if (nb == 1) {
        for (int c = 0; c < nb_corner; ++c)
            check(faces[c]);
        count_and_place(faces, nullptr, nb_corner, 0, nb_vert, 0, out.start.get(),
                        out.corners.get());
        return;
    }

    // A stable sort in two steps, without shared counters: each range of corners first
    // sorts its corners into blocks of consecutive vertices (a count per block, then the
    // corners into 'by_block'); then each block sorts its own corners by vertex.
    const int block = std::max(1, (nb_vert + nb - 1) / nb);
    const int nb_blocks = (nb_vert + block - 1) / block;
    // count[r][b]: corners of range r in block b, then where range r puts its next one.
    std::vector<std::vector<int>> count(static_cast<std::size_t>(nb),
                                        std::vector<int>(std::size_t(nb_blocks), 0));
    Parallel::run_ranges(nb_corner, nb, [&](int r, int begin, int end) {
        std::vector<int> mine(std::size_t(nb_blocks), 0);
        for (int c = begin; c < end; ++c) {
            check(faces[c]);
            ++mine[std::size_t(faces[c] / block)];
        }
        count[std::size_t(r)].swap(mine);
    });
    std::vector<int> block_start(std::size_t(nb_blocks) + 1, 0);
    for (int b = 0; b < nb_blocks; ++b) {
        int s = block_start[std::size_t(b)];
        for (int r = 0; r < nb; ++r) {
            const int n = count[std::size_t(r)][std::size_t(b)];
            count[std::size_t(r)][std::size_t(b)] = s;
            s += n;
        }
        block_start[std::size_t(b) + 1] = s;
    }
    std::unique_ptr<int[]> by_block(new int[std::size_t(nb_corner)]);
    Parallel::run_ranges(nb_corner, nb, [&](int r, int begin, int end) {
        std::vector<int>& next = count[std::size_t(r)];
        for (int c = begin; c < end; ++c)
            by_block[next[std::size_t(faces[c] / block)]++] = c;
    });
    Parallel::run_ranges(nb_blocks, nb_blocks, [&](int b, int, int) {
        const int first = block_start[std::size_t(b)];
        const int first_vert = b * block;
        count_and_place(faces, by_block.get() + first, block_start[std::size_t(b) + 1] - first,
                        first_vert, std::min(block, nb_vert - first_vert), first, out.start.get(),
                        out.corners.get());
    });
}

} // namespace Mesh_topo
