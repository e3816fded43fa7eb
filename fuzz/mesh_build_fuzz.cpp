// Fuzzes the whole road of a mesh file into the scene, as the File menu takes it: the reader,
// the import check, the mesh build with the material textures and the topology, and a draw of
// the built mesh, under a real GL context. An input that starts with "OFF" is an OFF file;
// any other is an OBJ whose text after a line "#MTL" is its library "m.mtl"
// (Fuzz_scratch::write_obj_with_library). Beside them lie images a library may name: a small
// PNG "t.png", an undecodable "bad.png", a folder "dir.png" and a FIFO "fifo.png".

#include "../tests/support/hidden_gl_context.hpp"

#include "parsers/base_loader.hpp"
#include "parsers/make_loader.hpp"
#include "scene_tree/obj.hpp"
#include "scene_tree/scene_tree.hpp"

#include "fuzz_scratch.hpp"

#include <QColor>
#include <QImage>

#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

// The leak checks that libFuzzer runs between inputs meet the GL driver's thread-locals too.
extern "C" const char* __asan_default_options()
{
    return Hidden_gl_context::asan_options();
}

extern "C" const char* __lsan_default_suppressions()
{
    return Hidden_gl_context::leak_suppressions();
}

// Keep shared objects mapped until exit, so that leak reports from inside the GL driver name
// their library and the suppressions can match them.
extern "C" int dlclose(void*)
{
    return 0;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Fuzz_scratch::silence_output();
    // The application keeps its arguments: its own, so that it takes none of the fuzzer's.
    static int argc = 1;
    static char name[] = "mesh_build_fuzz";
    static char* argv[] = {name, nullptr};
    Hidden_gl_context::default_environment();
    std::string error;
    if (!Hidden_gl_context::open(argc, argv, error)) std::abort(); // no display
    // Before Qt's own data goes at exit (whatever registers after this runs before it).
    std::atexit(Hidden_gl_context::close);

    const std::string& dir = Fuzz_scratch::dir();
    QImage img(4, 2, QImage::Format_ARGB32);
    img.fill(QColor(200, 30, 30));
    if (!img.save(QString::fromStdString(dir + "t.png"))) std::abort();
    const char bad[] = "\x89PNG\r\n\x1a\n not really";
    Fuzz_scratch::write("bad.png", bad, sizeof(bad) - 1);
    if (mkdir((dir + "dir.png").c_str(), 0700) != 0) std::abort();
    if (mkfifo((dir + "fifo.png").c_str(), 0600) != 0) std::abort();
    return 0;
}

namespace {

void load_and_draw(const std::string& path)
{
    std::unique_ptr<Loader::Base_loader> loader(Loader::make_loader(path));
    Scene_tree tree;
    if (loader->fill_scene(tree, 0) != EObj::MESH) return;
    // A built mesh draws with and without its colours (guarded calls stop on any GL error).
    std::vector<Obj*> meshes;
    tree.get_objs(EObj::MESH, meshes);
    if (meshes.size() != 1) std::abort();
    meshes[0]->draw();
    Obj::_use_shader = false;
    meshes[0]->draw();
    Obj::_use_shader = true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const bool off = size >= 3 && std::memcmp(data, "OFF", 3) == 0;
    load_and_draw(off ? Fuzz_scratch::write("m.off", data, size)
                      : Fuzz_scratch::write_obj_with_library(data, size));
    // The driver frees some of a run's memory only once its work is done: without this, every
    // run would look like a leak to the fuzzer, which then scans the whole heap after it.
    glFinish();
    return 0;
}
