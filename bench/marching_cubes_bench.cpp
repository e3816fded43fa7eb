// Cost of polygonising an implicit surface, on a 200-sample HRBF fit:
// - fill/R/threads:T: the threaded grid fill (sampling only) at R^3 on one thread and on all
//   cores; the summary prints the scaling (goal: at least 0.7 x the core count);
// - crossed_cubes/R: finding the grid points whose cube the surface crosses in a filled R^3
//   grid (part of every fill), on all cores;
// - frame/64 (needs a display, e.g. xvfb-run): one viewport's frame at 64^3 on this driver, with
//   the share of the fill (sampling, crossed cubes, grid points' upload), the values' upload and
//   the GPU polygonisation (the geometry stage over the crossed grid points, capturing its
//   triangles, then the captured triangles drawn) (goal: under 100 ms); redraw/64 the same
//   surface drawn again unchanged (a second viewport, or a redraw without an edit), which skips
//   the fill and the upload and draws the captured triangles;
// - cpu_polygoniser/64: the CPU polygoniser over the same box and resolution, as a reference.
#include "global.hpp"
#include "hrbf/hrbf_core/hrbf_core.hpp"
#include "hrbf/hrbf_obbox.hpp"
#include "hrbf/node_implicit_surface.hpp"
#include "rendering/marching_cubes/crossed_cubes.hpp"
#include "rendering/marching_cubes/grid_sampling.hpp"
#include "rendering/marching_cubes/marching_cubes.hpp"
#include "rendering/marching_cubes/marching_cubes_cpu.hpp"
#include "utils/gl_utils/gl_includes.hpp"
#include "utils/gl_utils/gl_utils.hpp"
#include "utils/gl_utils/glfbo.hpp"
#include "utils/gl_utils/gltex2d.hpp"

#include <QApplication>
#include <QGLWidget>
#include <QThread>
#include <QThreadPool>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

typedef HRBF_fit<float, 3, Rbf_pow3<float>> Fit;

/// The implicit surface of a fit, as the HRBF object evaluates it.
class Hrbf_surface : public Node_implicit_surface
{
public:
    explicit Hrbf_surface(int nb_samples)
    {
        std::mt19937 gen(1234u);
        std::uniform_real_distribution<float> u(-1.f, 1.f);
        std::vector<Fit::Vector> points, normals;
        while (int(points.size()) < nb_samples) {
            const Fit::Vector v(u(gen), u(gen), u(gen));
            const float l = v.norm();
            if (l < 0.1f || l > 1.f) continue;
            // A lumpy sphere: radii between 0.8 and 1.2.
            const float r = 1.f + 0.2f * std::sin(5.f * v(0) / l) * std::cos(4.f * v(1) / l);
            points.push_back(v / l * r);
            normals.push_back(v / l);
        }
        _fit.hermite_fit(points, normals);
        _box = compute_obbox(_fit, 0.5f, Transfo::identity())._bb;
    }

    float f(const Vec3_cu& p) const override { return _fit.eval(Fit::Vector(p.x, p.y, p.z)); }
    Vec3_cu gf(const Vec3_cu& p) const override
    {
        const Fit::Vector g = _fit.grad(Fit::Vector(p.x, p.y, p.z));
        return Vec3_cu(g(0), g(1), g(2));
    }
    float fngf(const Vec3_cu& p, Vec3_cu& g) const override
    {
        g = gf(p);
        return f(p);
    }
    BBox_cu get_bbox() const override { return _box; }
    uint64_t revision() const override { return _revision; }

    Fit _fit;
    BBox_cu _box;
    uint64_t _revision = 0;
};

const Hrbf_surface& surface()
{
    static const Hrbf_surface s(200);
    return s;
}

double ms_since(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

void fill(benchmark::State& state, int res, int threads)
{
    const Hrbf_surface& s = surface(); // the fit is not part of the fill
    QThreadPool::globalInstance()->setMaxThreadCount(threads);
    const Vec3i_cu r(res, res, res);
    std::vector<float> field(size_t(r.product()));
    for (auto _ : state) {
        Marching_cubes::sample_grid(&s, s.get_bbox(), r, field);
        benchmark::DoNotOptimize(field.data());
    }
    QThreadPool::globalInstance()->setMaxThreadCount(QThread::idealThreadCount());
    state.SetItemsProcessed(state.iterations() * int64_t(r.product()));
}

void crossed_cubes(benchmark::State& state, int res)
{
    const Hrbf_surface& s = surface();
    const Vec3i_cu r(res, res, res);
    std::vector<float> field(size_t(r.product()));
    Marching_cubes::sample_grid(&s, s.get_bbox(), r, field);
    Marching_cubes::Crossed_cubes crossed;
    for (auto _ : state)
        crossed.collect(field, r, 0.f);
    state.SetItemsProcessed(state.iterations() * int64_t(r.product()));
    state.counters["crossed_points"] = double(crossed.points());
    state.counters["crossed_%"] = 100. * double(crossed.points()) / double(r.product());
}

/// An off-screen colour and depth target of one viewport's size, the frame buffer while it lives.
class Viewport_target
{
public:
    Viewport_target(int width, int height)
        : _color(width, height, 0, GL_NEAREST, GL_CLAMP_TO_EDGE, GL_RGBA),
          _fbo(false, GlFbo::COLOR | GlFbo::DEPTH)
    {
        _color.bind();
        _color.allocate(GL_UNSIGNED_BYTE, GL_RGBA, nullptr);
        GlTex2D::unbind();
        _fbo.bind();
        _fbo.set_render_size(width, height);
        _fbo.record_tex_attachment(GL_COLOR_ATTACHMENT0, _color.id());
        _fbo.update_attachments(false);
        glDrawBuffer(GL_COLOR_ATTACHMENT0);
        _fbo.use_as_target();
    }
    ~Viewport_target() { _fbo.unbind(); }

private:
    GlTex2D _color;
    GlFbo _fbo;
};

void begin_frame(float aspect)
{
    glClearColor(0.1f, 0.1f, 0.1f, 1.f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(50., aspect, 1., 1000.);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const float pos[4] = {0, 0, 0, 1};
    glLightfv(GL_LIGHT0, GL_POSITION, pos);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_DEPTH_TEST);
    gluLookAt(3., 2., 4., 0., 0., 0., 0., 1., 0.);
}

/// One viewport frame of the surface: the fill (sampling and upload) and the GPU polygonisation,
/// each timed to its end on the driver. An edit before each frame changes the surface's
/// revision; `redraw` keeps it, as an unchanged surface does. The upload is timed once more on
/// its own, outside the frame, to split the fill's time.
void frame(benchmark::State& state, bool redraw)
{
    using namespace Marching_cubes;
    set_resolution(Vec3i_cu(64, 64, 64));
    Hrbf_surface& s = const_cast<Hrbf_surface&>(surface());
    const int width = 1000, height = 760;
    Viewport_target target(width, height);
    ++s._revision;
    fill_3D_grid_with_scalar_field(&s); // a program's first draw is slower: not counted
    render_scalar_field();
    glFinish();

    double fill_ms = 0., upload_ms = 0., gpu_ms = 0.;
    for (auto _ : state) {
        if (!redraw) ++s._revision;
        const auto t0 = std::chrono::steady_clock::now();
        begin_frame(float(width) / height);
        fill_3D_grid_with_scalar_field(&s);
        glFinish();
        fill_ms += ms_since(t0);
        const auto t1 = std::chrono::steady_clock::now();
        render_scalar_field();
        glColor4f(1, 1, 1, 1);
        Gl_utils::draw(s.get_bbox());
        glFinish();
        gpu_ms += ms_since(t1);
        state.SetIterationTime(ms_since(t0) / 1000.);

        if (redraw) continue;
        const auto t2 = std::chrono::steady_clock::now();
        glBindTexture(GL_TEXTURE_3D, g_3D_grid_tex);
        glTexSubImage3D(GL_TEXTURE_3D, 0, 0, 0, 0, 64, 64, 64, GL_ALPHA, GL_FLOAT,
                        g_data_field.data());
        glFinish();
        upload_ms += ms_since(t2);
    }
    const double n = double(state.iterations()), total = (fill_ms + gpu_ms) / n;
    state.counters["fill_ms"] = (fill_ms - upload_ms) / n;
    state.counters["upload_ms"] = upload_ms / n;
    state.counters["gpu_ms"] = gpu_ms / n;
    state.counters["fill_%"] = 100. * (fill_ms - upload_ms) / n / total;
    state.counters["upload_%"] = 100. * upload_ms / n / total;
    state.counters["gpu_%"] = 100. * gpu_ms / n / total;
    state.counters["triangles"] = double(draw_state().triangles);
    state.counters["crossed_points"] = double(draw_state().crossed_points);
}

void cpu_polygoniser(benchmark::State& state)
{
    using namespace Marching_cubes;
    const Cpu_grid grid = cpu_grid(surface().get_bbox(), Vec3i_cu(64, 64, 64), Vec3i_cu());
    long triangles = 0;
    for (auto _ : state) {
        triangles = 0;
        polygonise_cells(surface(), grid, 0.f,
                         [&](const Vec3_cu*, int count) { triangles += count / 3; });
    }
    state.counters["triangles"] = double(triangles);
}

/// Keeps the real time of every run for the scaling summary.
class Summary_reporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs)
            _ms[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }

    std::map<std::string, double> _ms;
};

class Hidden_widget : public QGLWidget
{
public:
    Hidden_widget() : QGLWidget(QGLFormat(QGL::DoubleBuffer | QGL::DepthBuffer | QGL::Rgba))
    {
        resize(64, 64);
        glInit();
    }

protected:
    void initializeGL() override {}
};

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "xcb", 0);
    setenv("QT_XCB_GL_INTEGRATION", "xcb_glx", 0);
    benchmark::Initialize(&argc, argv);

    const int cores = QThread::idealThreadCount();
    for (int res : {32, 64, 128})
        for (int threads : {1, cores})
            benchmark::RegisterBenchmark(
                ("fill/" + std::to_string(res) + "/threads:" + std::to_string(threads)).c_str(),
                [res, threads](benchmark::State& st) { fill(st, res, threads); })
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();

    for (int res : {64, 128})
        benchmark::RegisterBenchmark(("crossed_cubes/" + std::to_string(res)).c_str(),
                                     [res](benchmark::State& st) { crossed_cubes(st, res); })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();

    QApplication* app = nullptr;
    Hidden_widget* widget = nullptr;
    if (std::getenv("DISPLAY")) {
        app = new QApplication(argc, argv);
        widget = new Hidden_widget();
        widget->makeCurrent();
        glewExperimental = GL_TRUE;
        if (glewInit() == GLEW_OK) {
            while (glGetError() != GL_NO_ERROR) {
            }
            g_shaders_dir = QV_SHADERS_DIR;
            Marching_cubes::init();
            benchmark::RegisterBenchmark("frame/64", [](benchmark::State& st) { frame(st, false); })
                ->Unit(benchmark::kMillisecond)
                ->UseManualTime();
            benchmark::RegisterBenchmark("redraw/64", [](benchmark::State& st) { frame(st, true); })
                ->Unit(benchmark::kMillisecond)
                ->UseManualTime();
        }
    } else {
        std::printf("No display: the frame benchmarks are skipped (run under xvfb-run).\n");
    }
    benchmark::RegisterBenchmark("cpu_polygoniser/64", cpu_polygoniser)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(2);

    Summary_reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    for (int res : {32, 64, 128}) {
        const std::string base = "fill/" + std::to_string(res) + "/threads:";
        const double one = reporter._ms[base + "1/real_time"];
        const double all = reporter._ms[base + std::to_string(cores) + "/real_time"];
        if (one > 0. && all > 0.)
            std::printf("fill scaling at %d^3: %.2f x on %d cores (goal >= %.1f x)\n", res,
                        one / all, cores, 0.7 * cores);
    }

    if (widget) {
        Marching_cubes::clean();
        delete widget;
    }
    delete app;
    benchmark::Shutdown();
    return 0;
}
