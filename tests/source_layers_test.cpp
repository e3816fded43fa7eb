// The library's folders are layers, each built on the ones below it. A file includes only its
// own layer and the layers below, except for a short list of headers that a lower layer may
// include from a higher one; a new include that runs upwards fails here, so the plan of the
// house cannot drift. The headers keep one include-guard style.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

/// The layers from the bottom up. A file belongs to the first entry that its path (relative to
/// src/) starts with.
const std::vector<std::pair<std::string, int>> g_layers = {
    {"utils/", 0},      {"timer.hpp", 0}, // value types, OpenGL toolkit
    {"scene_tree/", 1}, {"global.", 1},   // scene model and process-wide data
    {"parsers/", 2},                      // mesh files
    {"meshes/", 3},                       // the mesh data structure
    {"rendering/", 4},                    // scene rendering and polygonisation
    {"hrbf/", 5},                         // HRBF implicit surfaces
    {"qt_gui/", 6},     {"main.cpp", 6},  // viewport interaction, gizmos and the window
};

const char* const g_layer_names[] = {"utils",     "scene_tree", "parsers", "meshes",
                                     "rendering", "hrbf",       "qt_gui"};

/// The headers a lower layer may include from a higher one, with the layer that may: where the
/// pieces were given their folders, a few of them landed above their first users.
const std::map<std::string, std::string> g_upward_allowed = {
    // The primitive shapes of the GL toolkit's cache are made by the mesh generator.
    {"meshes/gen_mesh.hpp", "utils"},
    // A picker's parameters carry the viewport's camera.
    {"rendering/camera.hpp", "scene_tree"},
    // A mesh object draws its mesh through the renderer's mesh drawer.
    {"rendering/mesh_renderer.hpp", "meshes"},
    // A loader's fill_scene builds the mesh object of what it read.
    {"meshes/obj_mesh.hpp", "parsers"},
    // The polygoniser samples any implicit surface through this interface.
    {"hrbf/node_implicit_surface.hpp", "rendering"},
    // The sample-adding hook reads the camera of the controller that offers it an event.
    {"qt_gui/io_interface.hpp", "hrbf"},
};

fs::path src_dir()
{
    return fs::path(QV_SOURCE_DIR) / "src";
}

/// Every source and header of src/, as paths relative to it.
std::vector<std::string> source_files()
{
    std::vector<std::string> out;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(src_dir())) {
        const fs::path& p = e.path();
        if (!e.is_regular_file() || (p.extension() != ".cpp" && p.extension() != ".hpp")) continue;
        out.push_back(fs::relative(p, src_dir()).generic_string());
    }
    std::sort(out.begin(), out.end());
    return out;
}

/// The layer of a path relative to src/, or -1 when no layer claims it.
int layer_of(const std::string& path)
{
    for (const auto& l : g_layers)
        if (path.compare(0, l.first.size(), l.first) == 0) return l.second;
    return -1;
}

std::string read_file(const std::string& relative)
{
    std::ifstream in(src_dir() / relative, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/// The quoted includes of a file that name a file of src/.
std::vector<std::string> project_includes(const std::string& relative)
{
    static const std::regex include_line(R"re(^\s*#\s*include\s*"([^"]+)")re");
    std::vector<std::string> out;
    std::ifstream in(src_dir() / relative);
    std::string line;
    while (std::getline(in, line)) {
        std::smatch m;
        if (std::regex_search(line, m, include_line) && fs::exists(src_dir() / m[1].str()))
            out.push_back(m[1].str());
    }
    return out;
}

} // namespace

TEST(Source_layers, every_file_of_the_library_has_a_layer)
{
    const std::vector<std::string> files = source_files();
    ASSERT_GT(files.size(), 100u) << "src/ not found under " << QV_SOURCE_DIR;
    for (const std::string& f : files)
        EXPECT_GE(layer_of(f), 0) << f << " lies in no layer: add its folder to the table";
}

TEST(Source_layers, includes_run_down_the_layers_but_for_the_listed_headers)
{
    std::set<std::string> exceptions_used;
    for (const std::string& f : source_files()) {
        const int from = layer_of(f);
        if (from < 0) continue;
        for (const std::string& inc : project_includes(f)) {
            const int to = layer_of(inc);
            if (to <= from) continue;
            const auto allowed = g_upward_allowed.find(inc);
            if (allowed != g_upward_allowed.end() && allowed->second == g_layer_names[from]) {
                exceptions_used.insert(inc);
                continue;
            }
            ADD_FAILURE() << f << " (" << g_layer_names[from] << ") includes " << inc << " ("
                          << g_layer_names[to] << "), a higher layer";
        }
    }
    // An exception nothing needs any more leaves the table.
    for (const auto& e : g_upward_allowed)
        EXPECT_EQ(exceptions_used.count(e.first), 1u) << e.first << " is listed but not needed";
}

TEST(Source_layers, headers_use_pragma_once_not_macro_guards)
{
    static const std::regex pragma_once(R"((^|\n)[ \t]*#[ \t]*pragma[ \t]+once\b)");
    static const std::regex macro_guard(
        R"(#[ \t]*ifndef[ \t]+(\w+)[ \t]*\n[ \t]*#[ \t]*define[ \t]+\1\b)");
    for (const std::string& f : source_files()) {
        if (fs::path(f).extension() != ".hpp") continue;
        const std::string text = read_file(f);
        EXPECT_TRUE(std::regex_search(text, pragma_once)) << f << " has no #pragma once";
        EXPECT_FALSE(std::regex_search(text, macro_guard)) << f << " keeps a macro include guard";
    }
}
