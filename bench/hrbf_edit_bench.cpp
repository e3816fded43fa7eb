// What the Delete key costs while the samples of an HRBF object are edited: N samples on a
// sphere, all of them or half of them selected, then what the selection controller does on
// Delete (the picker's set_selected(false), then its remove). One fit costs O(N^3): about 6 ms at
// N = 200 and 345 ms at 800 on this machine, so the time is that of the number of refits.
// Needs a display (xvfb-run): the object keeps its samples in buffer objects.
//
// delete_all/N: every sample deleted; delete_half/N: every second one (in list order).
#include "hrbf/obj_hrbf.hpp"
#include "hrbf/obj_hrbf_edit_pick.hpp"
#include "hrbf/sample_ref.hpp"
#include "support/hidden_gl_context.hpp"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

/// An object whose samples are n points spread evenly over the unit sphere (a Fibonacci spiral),
/// with outward normals; fitted once, not once per sample.
std::unique_ptr<Obj_HRBF> sphere_object(int n)
{
    std::unique_ptr<Obj_HRBF> o(new Obj_HRBF());
    for (Sample_ref* r : o->_samples_ref)
        delete r;
    o->_samples_ref.clear();
    o->_samples.clear();
    const double golden = M_PI * (3.0 - std::sqrt(5.0));
    for (int i = 0; i < n; ++i) {
        const double z = 1.0 - (2.0 * i + 1.0) / n;
        const double r = std::sqrt(1.0 - z * z);
        const Vec3_cu v(float(r * std::cos(golden * i)), float(r * std::sin(golden * i)), float(z));
        const auto it = o->_samples.insert(o->_samples.end(), Obj_HRBF::Sample(Point_cu(v), v));
        Sample_ref* ref = new Sample_ref(o.get(), Obj_HRBF::Samp_id{it, o->_samples_ref.end(), -1});
        ref->_id._it_ref = o->_samples_ref.insert(o->_samples_ref.end(), ref);
    }
    o->update_gl_buffers();
    return o;
}

void delete_samples(benchmark::State& state, int step)
{
    const int n = int(state.range(0));
    for (auto _ : state) {
        std::unique_ptr<Obj_HRBF> o = sphere_object(n);
        Obj_HRBF::Edit_pick* pick = o->_picker.get();
        Data_set doomed;
        int k = 0;
        for (Sample_ref* r : o->_samples_ref)
            if (k++ % step == 0) doomed.insert(r);
        pick->set_selected(doomed, true);
        pick->set_active(*doomed.begin());

        const Clock::time_point t0 = Clock::now();
        pick->set_selected(doomed, false);
        pick->remove(doomed);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
        if (o->nb_samples() != n - int(doomed.size())) state.SkipWithError("samples left over");
    }
}

} // namespace

int main(int argc, char** argv)
{
    Hidden_gl_context::default_environment();
    benchmark::Initialize(&argc, argv);
    std::string error;
    if (!Hidden_gl_context::open(argc, argv, error)) {
        std::fprintf(stderr, "hrbf_edit_bench: %s\n", error.c_str());
        return 1;
    }
    // The slowest runs (several refits of 800 samples) take a minute: one iteration each, and
    // rounds of fresh processes for the spread.
    benchmark::RegisterBenchmark("delete_all", [](benchmark::State& st) { delete_samples(st, 1); })
        ->Arg(304)
        ->Arg(800)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(1);
    benchmark::RegisterBenchmark("delete_half", [](benchmark::State& st) { delete_samples(st, 2); })
        ->Arg(304)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(1);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Hidden_gl_context::close();
    return 0;
}
