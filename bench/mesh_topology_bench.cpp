// Cost of the first rings and the edge list (what every mesh build computes
// last), per face, on two shapes of equal face count:
// - grid/N: an N x N grid of triangle pairs, every vertex shared by at most six faces;
// - fan/N: 2 N^2 triangles around one centre vertex, in shuffled order.
// Both should grow about linearly with the face count; the fan must not turn
// quadratic in the valence of its centre.
#include "meshes/mesh_topology.hpp"
#include "utils/heap_growth.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <iostream>
#include <memory>
#include <random>
#include <sstream>
#include <vector>

namespace {

struct Faces
{
    int nb_vert = 0;
    std::vector<int> tri;
};

Faces grid(int n)
{
    Faces f;
    f.nb_vert = (n + 1) * (n + 1);
    auto id = [&](int i, int j) { return j * (n + 1) + i; };
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
            f.tri.insert(f.tri.end(), {id(i, j), id(i + 1, j), id(i + 1, j + 1)});
            f.tri.insert(f.tri.end(), {id(i, j), id(i + 1, j + 1), id(i, j + 1)});
        }
    }
    return f;
}

Faces shuffled_fan(int n)
{
    const int nb_tri = 2 * n * n;
    Faces f;
    f.nb_vert = nb_tri + 1;
    std::vector<int> order(nb_tri);
    for (int i = 0; i < nb_tri; ++i)
        order[i] = i;
    std::mt19937 rng(42u);
    std::shuffle(order.begin(), order.end(), rng);
    for (int i : order)
        f.tri.insert(f.tri.end(), {0, 1 + i, 1 + (i + 1) % nb_tri});
    return f;
}

void rings_and_edges(benchmark::State& state, const Faces& f)
{
    const int nb_tri = static_cast<int>(f.tri.size() / 3);
    std::unique_ptr<bool[]> connected(new bool[f.nb_vert]);
    std::fill(connected.get(), connected.get() + f.nb_vert, true);
    std::vector<std::vector<int>> tri_lists, quad_lists;
    Mesh_topo::compute_face_lists(f.nb_vert, f.tri.data(), nb_tri, 3, tri_lists);
    Mesh_topo::compute_face_lists(f.nb_vert, nullptr, 0, 4, quad_lists);
    std::ostringstream sink; // the open-mesh note is not what is measured
    std::streambuf* const out = std::cout.rdbuf(sink.rdbuf());
    for (auto _ : state) {
        Mesh_topo::First_rings rings;
        Mesh_topo::compute_1st_ring(f.nb_vert, connected.get(), f.tri.data(), nullptr, tri_lists,
                                    quad_lists, rings);
        std::vector<Mesh_topo::Edge> edges;
        std::vector<std::vector<int>> edge_lists;
        Mesh_topo::compute_edges(f.nb_vert, rings.list.data(), rings.offsets.data(), edges,
                                 edge_lists);
        benchmark::DoNotOptimize(edges.data());
        sink.str("");
    }
    std::cout.rdbuf(out);
    state.SetItemsProcessed(state.iterations() * nb_tri);
}

void bm_grid(benchmark::State& state)
{
    rings_and_edges(state, grid(static_cast<int>(state.range(0))));
}

void bm_fan(benchmark::State& state)
{
    rings_and_edges(state, shuffled_fan(static_cast<int>(state.range(0))));
}

} // namespace

BENCHMARK(bm_grid)->Name("grid")->Arg(64)->Arg(256)->Unit(benchmark::kMillisecond);
BENCHMARK(bm_fan)->Name("fan")->Arg(64)->Arg(256)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // As the editor starts: the edge lists are a million small allocations.
    Heap_growth::apply();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
