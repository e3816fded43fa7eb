// What a material library that names many textures costs a mesh load: time and the growth of
// the resident memory while an OBJ with its MTL loads into the scene (import, mesh build,
// texture loading). The library holds 40 materials whose "map_Kd" names a 2048 x 2048 PNG;
// the OBJ uses one of them, or all of them. Needs a display (a GL context).

#include "../tests/support/hidden_gl_context.hpp"

#include "parsers/base_loader.hpp"
#include "parsers/make_loader.hpp"
#include "scene_tree/scene_tree.hpp"

#include <QColor>
#include <QImage>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

#include <malloc.h>

namespace {

const int g_nb_materials = 40;
const int g_texture_size = 2048;

struct Bench_dir
{
    std::string dir;
    ~Bench_dir()
    {
        std::error_code ec;
        if (!dir.empty()) std::filesystem::remove_all(dir, ec);
    }
};

const std::string& bench_dir()
{
    static Bench_dir d;
    if (d.dir.empty()) {
        char tmpl[] = "/tmp/qv_texture_bench_XXXXXX";
        if (!mkdtemp(tmpl)) std::abort();
        d.dir = std::string(tmpl) + "/";
        // A few large flat squares: the file is small, the decoded image is not.
        QImage img(g_texture_size, g_texture_size, QImage::Format_RGB32);
        const int cell = g_texture_size / 4;
        for (int y = 0; y < g_texture_size; ++y)
            for (int x = 0; x < g_texture_size; ++x)
                img.setPixel(x, y,
                             ((x / cell + y / cell) % 2) ? qRgb(200, 40, 40) : qRgb(40, 40, 200));
        for (int i = 0; i < g_nb_materials; ++i)
            if (!img.save(QString::fromStdString(d.dir + "tex" + std::to_string(i) + ".png")))
                std::abort();
        std::printf("texture: %d x %d PNG of %.1f KB\n", g_texture_size, g_texture_size,
                    std::filesystem::file_size(d.dir + "tex0.png") / 1e3);
    }
    return d.dir;
}

/// Writes the MTL (material i names tex<i>.png, or tex0.png for all when 'shared') and an OBJ
/// with one triangle per used material; returns the OBJ's path.
std::string write_case(const std::string& name, bool shared, int nb_used)
{
    const std::string& dir = bench_dir();
    std::ostringstream mtl, obj;
    for (int i = 0; i < g_nb_materials; ++i)
        mtl << "newmtl m" << i << "\nKd 1 1 1\nmap_Kd tex" << (shared ? 0 : i) << ".png\n";
    obj << "mtllib " << name << ".mtl\nvt 0 0\nvt 1 0\nvt 0 1\n";
    for (int i = 0; i < nb_used; ++i) {
        obj << "v " << i << " 0 0\nv " << i + 1 << " 0 0\nv " << i << " 1 0\n";
        obj << "g g" << i << "\nusemtl m" << i << "\nf -3/1 -2/2 -1/3\n";
    }
    std::ofstream(dir + name + ".mtl") << mtl.str();
    std::ofstream(dir + name + ".obj") << obj.str();
    return dir + name + ".obj";
}

long status_kb(const char* field)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::string(field).size());
    return -1;
}

/// Starts a new peak of the resident memory: what earlier loads freed goes back to the system
/// first, then the high-water mark is reset (Linux: "5").
void reset_peak()
{
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
}

void load_mesh(benchmark::State& state, bool shared, int nb_used)
{
    if (!Hidden_gl_context::widget()) {
        state.SkipWithError("no OpenGL context (no display)");
        return;
    }
    const std::string path = write_case(
        std::string(shared ? "shared" : "distinct") + std::to_string(nb_used), shared, nb_used);
    long peak_growth_kb = 0;
    for (auto _ : state) {
        reset_peak();
        const long before = status_kb("VmRSS:");
        {
            std::unique_ptr<Loader::Base_loader> loader(Loader::make_loader(path));
            Scene_tree tree;
            const int kind = loader->fill_scene(tree, 0);
            benchmark::DoNotOptimize(kind);
        }
        peak_growth_kb = std::max(peak_growth_kb, status_kb("VmHWM:") - before);
    }
    state.counters["peak_MB"] = double(peak_growth_kb) / 1024.0;
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    Hidden_gl_context::default_environment();
    std::string error;
    if (!Hidden_gl_context::open(argc, argv, error)) std::cerr << error << "\n";
    // The loaders report every file and every mesh they read; the results go to the real stream.
    std::ostream results(std::cout.rdbuf());
    std::ostringstream sink;
    std::streambuf* out = std::cout.rdbuf(sink.rdbuf());
    std::streambuf* err = std::cerr.rdbuf(sink.rdbuf());
    benchmark::ConsoleReporter reporter;
    reporter.SetOutputStream(&results);
    reporter.SetErrorStream(&results);

    auto reg = [](const char* name, bool shared, int nb_used) {
        benchmark::RegisterBenchmark(name, load_mesh, shared, nb_used)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    };
    reg("one_texture_file/one_material_used", true, 1);
    reg("one_texture_file/all_materials_used", true, g_nb_materials);
    reg("one_file_per_material/one_material_used", false, 1);
    reg("one_file_per_material/all_materials_used", false, g_nb_materials);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::cout.rdbuf(out);
    std::cerr.rdbuf(err);
    Hidden_gl_context::close();
    return 0;
}
