// Mesh loading speed of the project's OBJ and OFF readers against tinyobjloader
// and Assimp, on one generated mesh of about a million vertices and two million
// triangles (with normals and texture coordinates in the OBJ). With a display,
// the mesh build after the import (fill_scene) is measured too; it should take no
// longer than the import.
//
// mesh_load_bench [benchmark flags] [file ...]: with files, prints for each the
// vertices and triangles that the project and Assimp load, and runs nothing else.

#include "../tests/support/hidden_gl_context.hpp"

#include "parsers/abs_mesh.hpp"
#include "parsers/base_loader.hpp"
#include "parsers/import_check.hpp"
#include "parsers/make_loader.hpp"
#include "parsers/obj_file.hpp"
#include "parsers/off_file.hpp"
#include "scene_tree/scene_tree.hpp"
#include "utils/heap_growth.hpp"

#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <benchmark/benchmark.h>
#include <tiny_obj_loader.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

const int g_grid = 1000; // g_grid^2 vertices, 2 (g_grid - 1)^2 triangles

struct Bench_files
{
    std::string dir, obj, off;
    std::size_t obj_bytes = 0, off_bytes = 0;
    bool keep = false; ///< the folder was given: the files stay for the next run

    ~Bench_files()
    {
        if (!dir.empty() && !keep) {
            std::error_code ec;
            std::filesystem::remove_all(dir, ec);
        }
    }
};

void append(std::string& out, const char* fmt, double a, double b, double c)
{
    char buf[128];
    int n = std::snprintf(buf, sizeof(buf), fmt, a, b, c);
    out.append(buf, std::size_t(n));
}

std::size_t write_file(const std::string& path, const std::string& text)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f || std::fwrite(text.data(), 1, text.size(), f) != text.size()) {
        std::cerr << "cannot write " << path << "\n";
        std::exit(1);
    }
    std::fclose(f);
    return text.size();
}

/// A wavy grid: the same mesh as OBJ (v, vt, vn, f v/t/n) and as OFF, made at the first call.
/// In the folder that QV_MESH_BENCH_DIR names, the files are made once and kept, so that many
/// runs (one benchmark per process) need not make them again; otherwise in a temporary folder.
const Bench_files& files()
{
    static Bench_files f;
    if (!f.dir.empty()) return f;
    if (const char* dir = std::getenv("QV_MESH_BENCH_DIR")) {
        f.dir = dir;
        f.keep = true;
        f.obj = f.dir + "/grid.obj";
        f.off = f.dir + "/grid.off";
        std::error_code ec;
        const auto obj_bytes = std::filesystem::file_size(f.obj, ec);
        const auto off_bytes = ec ? 0 : std::filesystem::file_size(f.off, ec);
        if (!ec) {
            f.obj_bytes = std::size_t(obj_bytes);
            f.off_bytes = std::size_t(off_bytes);
            return f;
        }
        std::filesystem::create_directories(f.dir, ec);
    } else {
        char tmpl[] = "/tmp/qv_mesh_bench_XXXXXX";
        if (!mkdtemp(tmpl)) {
            std::cerr << "cannot create a temporary folder\n";
            std::exit(1);
        }
        f.dir = tmpl;
        f.obj = f.dir + "/grid.obj";
        f.off = f.dir + "/grid.off";
    }

    const int n = g_grid;
    std::string v, vt, vn;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            double x = double(i) / n, y = double(j) / n;
            double z = 0.05 * std::sin(20.0 * x) * std::cos(15.0 * y);
            append(v, "%.6g %.6g %.6g\n", x, y, z);
            append(vt, "vt %.6g %.6g\n", x, y, 0.0);
            double nx = -std::cos(20.0 * x) * std::cos(15.0 * y),
                   ny = std::sin(20.0 * x) * std::sin(15.0 * y), nz = 1.0;
            double len = std::sqrt(nx * nx + ny * ny + nz * nz);
            append(vn, "vn %.6g %.6g %.6g\n", nx / len, ny / len, nz / len);
        }
    std::string obj_faces, off_faces;
    for (int j = 0; j + 1 < n; ++j)
        for (int i = 0; i + 1 < n; ++i) {
            int a = j * n + i, b = a + 1, c = a + n + 1, d = a + n;
            char buf[160];
            int len = std::snprintf(buf, sizeof(buf), "f %d/%d/%d %d/%d/%d %d/%d/%d\n", a + 1,
                                    a + 1, a + 1, b + 1, b + 1, b + 1, c + 1, c + 1, c + 1);
            obj_faces.append(buf, std::size_t(len));
            len = std::snprintf(buf, sizeof(buf), "f %d/%d/%d %d/%d/%d %d/%d/%d\n", a + 1, a + 1,
                                a + 1, c + 1, c + 1, c + 1, d + 1, d + 1, d + 1);
            obj_faces.append(buf, std::size_t(len));
            len = std::snprintf(buf, sizeof(buf), "3 %d %d %d\n3 %d %d %d\n", a, b, c, a, c, d);
            off_faces.append(buf, std::size_t(len));
        }

    std::string obj;
    obj.reserve(v.size() * 2 + vt.size() + vn.size() + obj_faces.size());
    for (std::size_t p = 0; p < v.size();) {
        std::size_t e = v.find('\n', p);
        obj += "v ";
        obj.append(v, p, e + 1 - p);
        p = e + 1;
    }
    obj += vt;
    obj += vn;
    obj += obj_faces;
    f.obj_bytes = write_file(f.obj + ".part", obj);

    const int nb_tris = 2 * (n - 1) * (n - 1);
    std::string off = "OFF\n" + std::to_string(n * n) + " " + std::to_string(nb_tris) + " 0\n";
    off += v;
    off += off_faces;
    // Written under other names first: a run stopped half-way leaves no short file that a
    // later run would take for the benchmark's.
    f.off_bytes = write_file(f.off + ".part", off);
    std::filesystem::rename(f.obj + ".part", f.obj);
    std::filesystem::rename(f.off + ".part", f.off);
    std::printf("OBJ %s: %.1f MB, OFF %s: %.1f MB\n", f.obj.c_str(), f.obj_bytes / 1e6,
                f.off.c_str(), f.off_bytes / 1e6);
    return f;
}

bool g_have_gl = false;

void done(benchmark::State& state, std::size_t bytes)
{
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}

void obj_quorval(benchmark::State& state)
{
    const Bench_files& f = files();
    for (auto _ : state) {
        Loader::Obj_file obj(f.obj);
        benchmark::DoNotOptimize(obj._mesh->faces.data());
    }
    done(state, f.obj_bytes);
}

void obj_tinyobjloader(benchmark::State& state)
{
    const Bench_files& f = files();
    for (auto _ : state) {
        tinyobj::attrib_t attrib;
        std::vector<tinyobj::shape_t> shapes;
        std::vector<tinyobj::material_t> materials;
        std::string warn, err;
        tinyobj::LoadObj(&attrib, &shapes, &materials, &warn, &err, f.obj.c_str(), f.dir.c_str(),
                         true);
        benchmark::DoNotOptimize(attrib.vertices.data());
    }
    done(state, f.obj_bytes);
}

void load_assimp(benchmark::State& state, const std::string& path, std::size_t bytes)
{
    for (auto _ : state) {
        Assimp::Importer importer;
        const aiScene* scene = importer.ReadFile(path, 0);
        benchmark::DoNotOptimize(scene);
    }
    done(state, bytes);
}

void obj_assimp(benchmark::State& state)
{
    load_assimp(state, files().obj, files().obj_bytes);
}

void off_quorval(benchmark::State& state)
{
    const Bench_files& f = files();
    for (auto _ : state) {
        Loader::Off_file off(f.off);
        benchmark::DoNotOptimize(off._mesh._triangles.data());
    }
    done(state, f.off_bytes);
}

void off_assimp(benchmark::State& state)
{
    load_assimp(state, files().off, files().off_bytes);
}

/// The mesh build and registration of fill_scene, after an import that is not measured.
void build_quorval(benchmark::State& state, const std::string& path, std::size_t bytes)
{
    if (!g_have_gl) {
        state.SkipWithError("no OpenGL context (no display)");
        return;
    }
    std::unique_ptr<Loader::Base_loader> loader(Loader::make_loader(path));
    for (auto _ : state) {
        auto tree = std::make_unique<Scene_tree>();
        int kind = loader->fill_scene(*tree, EObj::MESH);
        benchmark::DoNotOptimize(kind);
        // Freeing the mesh is not part of building it.
        state.PauseTiming();
        tree.reset();
        state.ResumeTiming();
    }
    done(state, bytes);
}

void obj_quorval_build(benchmark::State& state)
{
    build_quorval(state, files().obj, files().obj_bytes);
}

void off_quorval_build(benchmark::State& state)
{
    build_quorval(state, files().off, files().off_bytes);
}

/// Console output as usual, then one table of every run side by side.
class Table_reporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.error_occurred) continue;
            Row row;
            row.ms = r.GetAdjustedRealTime(); // the runs are in milliseconds
            auto it = r.counters.find("bytes_per_second");
            row.mbs = it == r.counters.end() ? 0.0 : it->second.value / 1e6;
            std::string name = r.benchmark_name();
            _rows[name.substr(0, name.find('/'))] = row;
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\n%-6s %-24s %12s %10s %12s\n", "file", "reader", "time (ms)", "MB/s",
                    "time/quorval");
        print("OBJ", "quorval import", "obj_quorval", "obj_quorval");
        print("OBJ", "tinyobjloader", "obj_tinyobjloader", "obj_quorval");
        print("OBJ", "assimp", "obj_assimp", "obj_quorval");
        print("OBJ", "quorval build", "obj_quorval_build", "obj_quorval");
        print("OFF", "quorval import", "off_quorval", "off_quorval");
        print("OFF", "assimp", "off_assimp", "off_quorval");
        print("OFF", "quorval build", "off_quorval_build", "off_quorval");
    }

private:
    struct Row
    {
        double ms = 0, mbs = 0;
    };

    void print(const char* file, const char* reader, const std::string& name,
               const std::string& ref)
    {
        auto it = _rows.find(name);
        auto r = _rows.find(ref);
        if (it == _rows.end()) {
            std::printf("%-6s %-24s %12s\n", file, reader, "-");
            return;
        }
        double ratio = r == _rows.end() || r->second.ms == 0 ? 0 : it->second.ms / r->second.ms;
        std::printf("%-6s %-24s %12.1f %10.1f %11.2fx\n", file, reader, it->second.ms,
                    it->second.mbs, ratio);
    }

    std::map<std::string, Row> _rows;
};

/// Vertices and triangles of one file as the project and Assimp load it.
void print_counts(const std::string& path)
{
    std::size_t nb_v = 0, nb_t = 0;
    std::unique_ptr<Loader::Base_loader> loader(Loader::make_loader(path));
    Loader::Abs_mesh mesh;
    if (auto* obj = dynamic_cast<Loader::Obj_file*>(loader.get()))
        obj->get_mesh(mesh);
    else if (auto* off = dynamic_cast<Loader::Off_file*>(loader.get()))
        mesh = off->_mesh;
    std::printf("%s\n", path.c_str());
    if (!loader) {
        std::printf("  quorval: unsupported extension\n");
    } else {
        std::size_t imported_t = mesh._triangles.size();
        bool buildable = Loader::check_import(mesh);
        nb_v = mesh._vertices.size();
        nb_t = mesh._triangles.size();
        std::printf("  quorval: %zu vertices, %zu triangles", nb_v, nb_t);
        if (imported_t != nb_t) std::printf(" (%zu imported)", imported_t);
        std::printf("%s\n", buildable ? "" : ", nothing to build");
    }

    Assimp::Importer importer;
    const aiScene* scene =
        importer.ReadFile(path, aiProcess_Triangulate | aiProcess_JoinIdenticalVertices);
    if (!scene) {
        std::printf("  assimp:  failed (%s)\n", importer.GetErrorString());
        return;
    }
    std::size_t av = 0, at = 0;
    for (unsigned m = 0; m < scene->mNumMeshes; ++m) {
        av += scene->mMeshes[m]->mNumVertices;
        at += scene->mMeshes[m]->mNumFaces;
    }
    std::printf("  assimp:  %zu vertices, %zu triangles (%u meshes; vertices unpacked per "
                "position, normal and texture coordinate)\n",
                av, at, scene->mNumMeshes);
}

} // namespace

int main(int argc, char** argv)
{
    // As the editor starts.
    Heap_growth::apply();
    benchmark::Initialize(&argc, argv);
    if (argc > 1) {
        for (int i = 1; i < argc; ++i)
            print_counts(argv[i]);
        return 0;
    }

    std::string gl_error;
    if (std::getenv("DISPLAY")) {
        Hidden_gl_context::default_environment();
        g_have_gl = Hidden_gl_context::open(argc, argv, gl_error);
    }

    auto reg = [](const char* name, void (*fn)(benchmark::State&)) {
        // One iteration: what a user's first import meets, every page of memory new, and the
        // same for every reader. For a spread, run the program again (scripts/run_benchmarks.sh)
        // or ask for --benchmark_repetitions.
        benchmark::RegisterBenchmark(name, fn)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(1);
    };
    reg("obj_quorval", obj_quorval);
    reg("obj_tinyobjloader", obj_tinyobjloader);
    reg("obj_assimp", obj_assimp);
    reg("obj_quorval_build", obj_quorval_build);
    reg("off_quorval", off_quorval);
    reg("off_assimp", off_assimp);
    reg("off_quorval_build", off_quorval_build);

    Table_reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    Hidden_gl_context::close();
    return 0;
}
