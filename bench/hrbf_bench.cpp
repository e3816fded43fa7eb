// Cost of the Hermite RBF fit and of its evaluation, each beside a reference figure:
// - hermite_fit/N against lu_reference/N (Eigen's PartialPivLU of a random 4N x 4N float matrix
//   alone): the fit's assembly is O(N^2) and should keep the whole fit within ~1.25x the LU;
// - eval_grid and grad_grid (64^3 points, N = 200) against sqrt_reference (one scalar sqrtf per
//   node over the same grid): the evaluation, which runs on vector packs across nodes, should
//   take at most half the reference's time.
// Vector widths follow the build's target: compare a build with QV_NATIVE=ON against one
// without (scripts/run_benchmarks.sh runs both).
#include "hrbf/hrbf_core/hrbf_core.hpp"

#include <benchmark/benchmark.h>

#include <Eigen/LU>

#include <cmath>
#include <random>
#include <vector>

namespace {

typedef HRBF_fit<float, 3, Rbf_pow3<float>> Fit;
typedef Fit::Vector Vec;

const int k_grid = 64;
const int k_eval_nodes = 200;

void sphere_samples(int n, std::vector<Vec>& points, std::vector<Vec>& normals)
{
    std::mt19937 gen(1234u);
    std::uniform_real_distribution<float> u(-1.f, 1.f);
    points.clear();
    normals.clear();
    while (int(points.size()) < n) {
        const Vec v(u(gen), u(gen), u(gen));
        const float l = v.norm();
        if (l < 0.1f || l > 1.f) continue;
        points.push_back(v / l);
        normals.push_back(v / l);
    }
}

std::vector<Vec> grid_points()
{
    std::vector<Vec> xs;
    xs.reserve(k_grid * k_grid * k_grid);
    const float step = 3.f / float(k_grid - 1);
    for (int i = 0; i < k_grid; ++i)
        for (int j = 0; j < k_grid; ++j)
            for (int k = 0; k < k_grid; ++k)
                xs.push_back(Vec(-1.5f + step * i, -1.5f + step * j, -1.5f + step * k));
    return xs;
}

void hermite_fit(benchmark::State& state)
{
    std::vector<Vec> points, normals;
    sphere_samples(int(state.range(0)), points, normals);
    Fit f;
    for (auto _ : state) {
        f.hermite_fit(points, normals);
        benchmark::DoNotOptimize(f._alphas.data());
    }
}

void lu_reference(benchmark::State& state)
{
    const int n = 4 * int(state.range(0));
    std::srand(42u);
    const Eigen::MatrixXf a = Eigen::MatrixXf::Random(n, n);
    const Eigen::VectorXf b = Eigen::VectorXf::Random(n);
    for (auto _ : state) {
        Eigen::PartialPivLU<Eigen::MatrixXf> lu(a);
        Eigen::VectorXf x = lu.solve(b);
        benchmark::DoNotOptimize(x.data());
    }
}

Fit eval_fit()
{
    std::vector<Vec> points, normals;
    sphere_samples(k_eval_nodes, points, normals);
    Fit f;
    f.hermite_fit(points, normals);
    return f;
}

void eval_grid(benchmark::State& state)
{
    const Fit f = eval_fit();
    const std::vector<Vec> xs = grid_points();
    for (auto _ : state) {
        float sum = 0.f;
        for (const Vec& x : xs)
            sum += f.eval(x);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(xs.size()) * k_eval_nodes);
}

void grad_grid(benchmark::State& state)
{
    const Fit f = eval_fit();
    const std::vector<Vec> xs = grid_points();
    for (auto _ : state) {
        Vec sum = Vec::Zero();
        for (const Vec& x : xs)
            sum += f.grad(x);
        benchmark::DoNotOptimize(sum.data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(xs.size()) * k_eval_nodes);
}

void sqrt_reference(benchmark::State& state)
{
    std::vector<Vec> points, normals;
    sphere_samples(k_eval_nodes, points, normals);
    std::vector<float> centers;
    for (const Vec& p : points)
        centers.insert(centers.end(), {p(0), p(1), p(2)});
    const std::vector<Vec> xs = grid_points();
    for (auto _ : state) {
        float sum = 0.f;
        for (const Vec& x : xs)
            for (int i = 0; i < k_eval_nodes; ++i) {
                const float* c = &centers[3 * i];
                const float dx = x(0) - c[0], dy = x(1) - c[1], dz = x(2) - c[2];
                sum += std::sqrt(dx * dx + dy * dy + dz * dz);
            }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(xs.size()) * k_eval_nodes);
}

} // namespace

BENCHMARK(hermite_fit)->Arg(50)->Arg(200)->Arg(800)->Unit(benchmark::kMillisecond);
BENCHMARK(lu_reference)->Arg(50)->Arg(200)->Arg(800)->Unit(benchmark::kMillisecond);
BENCHMARK(eval_grid)->Unit(benchmark::kMillisecond);
BENCHMARK(grad_grid)->Unit(benchmark::kMillisecond);
BENCHMARK(sqrt_reference)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
