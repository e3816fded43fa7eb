// What the user waits for after moving the mouse: the redraw of every viewport of the editor's
// window (the start-up scene: one HRBF object, its box and the grid), in one and in four
// viewports, at marching-cubes resolutions 32 and 64, and in one viewport at 512, the largest the
// resolution box offers. Needs a display (xvfb-run).
//
// Counters, in milliseconds per redraw of all viewports:
// - fill: filling the grid as the redraw does it; the object did not change, so the values
//   uploaded before are kept (fill_after_edit: what sampling the grid anew costs after an edit);
// - polygonisation: the marching cubes of the object, once per viewport (an unchanged object
//   draws the triangles captured at its first draw);
// - rest: the remainder (clearing, the other passes, the grid, gizmo and messages, the swap);
// - edit_redraw: a redraw after the object's fit was redone (a new revision, as an edit gives):
//   the fill, the crossed cubes and the geometry stage run again;
// - crossed_points, triangles: what the fill found.
// And the memory the grid holds, in MiB: values (the vector), texture (the values texture),
// points_buffer and capture_buffer; rss_peak is the process's resident peak so far.
// Goals: at 64 in one viewport, a redraw at most 0.35 x the base build's; four viewports at most
// 2.5 x one; at 512, a redraw under 3 s.

#include "hrbf/obj_hrbf.hpp"
#include "rendering/marching_cubes/grid_sampling.hpp"
#include "rendering/marching_cubes/marching_cubes.hpp"
#include "support/editor_window.hpp"

#include <QDir>
#include <QMouseEvent>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

/// The window, built in main once the application exists and deleted before it.
Editor_window* g_window = nullptr;

Editor_window& window()
{
    return *g_window;
}

Obj_HRBF* start_object()
{
    return dynamic_cast<Obj_HRBF*>(g_scene_tree->objs().at(0));
}

double mib(double bytes)
{
    return bytes / (1024. * 1024.);
}

/// The process's resident peak (VmHWM) since reset_rss_peak, in MiB; 0 where it cannot be read.
double rss_peak_mib()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmHWM:") {
            double kib = 0.;
            status >> kib;
            return kib / 1024.;
        }
        status.ignore(1 << 16, '\n');
    }
    return 0.;
}

/// A redraw of every viewport, timed to its end on the driver.
double time_redraw(Editor_window& w)
{
    const Clock::time_point t0 = Clock::now();
    w->update_viewports();
    w.viewport(0)->makeCurrent();
    glFinish();
    return ms_since(t0);
}

/// One step of the object's polygonisation as a viewport runs it: values filled (kept when
/// unchanged), then the geometry-shader pass, at the viewport's camera and the object's frame.
double time_polygonisation(OGL_widget* v, double& fill_ms)
{
    v->makeCurrent();
    Obj_HRBF* obj = start_object();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    v->_cam.gl_mult_projection();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    v->_cam.lookat();
    glFinish();
    Clock::time_point t0 = Clock::now();
    Marching_cubes::fill_3D_grid_with_scalar_field(obj);
    glFinish();
    fill_ms = ms_since(t0);
    t0 = Clock::now();
    Marching_cubes::render_scalar_field();
    glFinish();
    return ms_since(t0);
}

/// Starts the resident peak anew (Linux: clear_refs 5), so that each run states its own.
void reset_rss_peak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

void redraw(benchmark::State& state, OGL_viewports::Layout_e layout, int res)
{
    reset_rss_peak();
    Editor_window& w = window();
    w->spinBox->setValue(res);
    w.viewports().set_viewports_layout(layout);
    Editor_window::settle();
    w->update_viewports(); // the first frame fills and uploads the grid

    OGL_widget* v = w.viewport(0);
    const QPointF at(v->width() / 2, v->height() / 2);
    double total = 0.;
    for (auto _ : state) {
        // A drag: moves without a held button reach a viewport only while it tracks the mouse.
        QMouseEvent move(QEvent::MouseMove, at, Qt::NoButton, Qt::MiddleButton, Qt::NoModifier);
        const Clock::time_point t0 = Clock::now();
        QApplication::sendEvent(v, &move);
        v->makeCurrent();
        glFinish();
        const double ms = ms_since(t0);
        state.SetIterationTime(ms / 1000.);
        total += ms;
    }
    const int n = int(w.viewports().get_viewports().size());
    double fill = 0., poly = 0.;
    const int samples = 5;
    for (int i = 0; i < samples; ++i) {
        double f = 0.;
        poly += time_polygonisation(v, f) / samples;
        fill += f / samples;
    }

    // An edit of the object: its fit is redone, which gives it a new revision.
    double edit = 0.;
    const int edits = res > 128 ? 1 : 5;
    for (int i = 0; i < edits; ++i) {
        start_object()->update_hrbf_evaluator();
        edit += time_redraw(w) / edits;
    }
    const Marching_cubes::Draw_state drawn = Marching_cubes::draw_state();
    // Read before the sampling below, whose vector is the benchmark's own.
    const double rss_peak = rss_peak_mib();

    // A fresh sampling of the same surface, as an edit of the object would ask for.
    const Clock::time_point t0 = Clock::now();
    std::vector<float> field(size_t(res) * res * res);
    Marching_cubes::sample_grid(start_object(), start_object()->get_bbox(), Vec3i_cu(res, res, res),
                                field);
    const double fill_after_edit = ms_since(t0);

    const double per_redraw = total / double(state.iterations());
    state.counters["viewports"] = n;
    state.counters["fill_ms"] = n * fill;
    state.counters["fill_after_edit_ms"] = fill_after_edit;
    state.counters["polygonisation_ms"] = n * poly;
    state.counters["rest_ms"] = per_redraw - n * (fill + poly);
    state.counters["edit_redraw_ms"] = edit;
    state.counters["crossed_points"] = double(drawn.crossed_points);
    state.counters["triangles"] = double(drawn.triangles);
    const double points = double(res) * res * res;
    state.counters["values_MiB"] = mib(4. * double(Marching_cubes::g_data_field.capacity()));
    state.counters["texture_MiB"] = mib(4. * points);
    state.counters["points_buffer_MiB"] = mib(double(drawn.points_buffer_bytes));
    state.counters["capture_buffer_MiB"] = mib(double(drawn.capture_buffer_bytes));
    state.counters["rss_peak_MiB"] = rss_peak;
}

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("DISPLAY")) {
        std::printf("No display: run under xvfb-run -a -s \"-screen 0 1600x1200x24\".\n");
        return 0;
    }
    setenv("QT_QPA_PLATFORM", "xcb", 0);
    setenv("QT_XCB_GL_INTEGRATION", "xcb_glx", 0);
    benchmark::Initialize(&argc, argv);
    QApplication app(argc, argv);
    // The window reads its shaders and icons relative to the project folder.
    QDir::setCurrent(QV_SOURCE_DIR);
    std::unique_ptr<Editor_window> w(new Editor_window());
    g_window = w.get();
    w->show();

    const std::pair<const char*, OGL_viewports::Layout_e> single{"single", OGL_viewports::SINGLE},
        four{"four", OGL_viewports::FOUR};
    const std::vector<std::pair<int, std::pair<const char*, OGL_viewports::Layout_e>>> runs = {
        {32, single}, {32, four}, {64, single}, {64, four}, {512, single}};
    for (const auto& [res, layout] : runs)
        benchmark::RegisterBenchmark(
            (std::string("redraw/") + layout.first + "/" + std::to_string(res)).c_str(),
            [layout = layout.second, res = res](benchmark::State& st) { redraw(st, layout, res); })
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->MinTime(2.);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    w.reset();
    return 0;
}
