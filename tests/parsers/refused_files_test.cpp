// Every reader takes its paths from a user or from another file: a FIFO, a folder or a device
// is refused at once like a missing file, with that reader's usual message (a FIFO without
// writer used to block some of them for good, /dev/zero to grow a buffer until memory ran out).

#include "meshes/mesh_off_reader.hpp"
#include "parsers/input_file.hpp"
#include "parsers/obj_file.hpp"
#include "parsers/off_file.hpp"
#include "parsers/ppm_loader.hpp"
#include "parsers/tex_loader.hpp"
#include "parsers/weights_loader.hpp"

#include "support/scratch_dir.hpp"

#include <gtest/gtest.h>

#include <QImage>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

struct Outcome
{
    bool ok;
    std::string out, err;
};

Outcome run(const std::function<bool()>& reader)
{
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    Outcome o;
    o.ok = reader();
    o.err = testing::internal::GetCapturedStderr();
    o.out = testing::internal::GetCapturedStdout();
    return o;
}

struct Reader
{
    const char* name;
    /// Reads 'path'; true when the reader took the file.
    std::function<bool(const std::string& path, const Scratch_dir& dir)> read;
    /// What it prints for a path it can't open: standard output, standard error.
    std::function<std::string(const std::string&path)> out, err;
};

std::string nothing(const std::string&)
{
    return "";
}

const std::vector<Reader>& readers()
{
    static const std::vector<Reader> r = {
        {"obj",
         [](const std::string& p, const Scratch_dir&) {
             Loader::Obj_file obj;
             return obj.import_file(p);
         },
         nothing, nothing},
        {"mtl_named_by_an_obj",
         [](const std::string& p, const Scratch_dir& dir) {
             Loader::Obj_file obj(dir.write("m.obj", "mtllib " + p + "\n"));
             return !obj._mesh->materials.empty();
         },
         nothing,
         [](const std::string& p) {
             return "[WARNING] Unable to load material file: " + p + "\n";
         }},
        {"off_loader",
         [](const std::string& p, const Scratch_dir&) {
             Loader::Off_file off(p);           // imports at once
             return !off._mesh._groups.empty(); // a successful import has its group
         },
         [](const std::string& p) { return "error loading file : " + p + "\n"; }, nothing},
        {"mesh_off_reading",
         [](const std::string& p, const Scratch_dir&) {
             Mesh_off_reader::Off_data d;
             return Mesh_off_reader::read(p.c_str(), d) != Mesh_off_reader::EStatus::NOT_OPENED;
         },
         nothing, nothing},
        {"ppm",
         [](const std::string& p, const Scratch_dir&) {
             int w = 0, h = 0;
             int* pix = nullptr;
             return Loader::Ppm_loader::read(p, w, h, pix);
         },
         [](const std::string&) { return std::string("Image does not exist \n"); }, nothing},
        {"weights",
         [](const std::string& p, const Scratch_dir&) {
             std::vector<std::map<int, float>> w;
             Loader::Weights_loader::load(p.c_str(), 2, w);
             return !w.empty();
         },
         nothing, [](const std::string& p) { return "Error opening file: " + p + "\n"; }},
        {"texture_image",
         [](const std::string& p, const Scratch_dir&) {
             Loader::Input_file file(p);
             QImage img;
             return Loader::Tex_loader::read_image(file, p, 2048, img);
         },
         nothing,
         [](const std::string& p) {
             return "WARNING: can't load this texture. The file: " + p + " does not exists\n";
         }},
    };
    return r;
}

} // namespace

TEST(Refused_files, every_reader_refuses_what_is_no_regular_file)
{
    Scratch_dir dir;
    const std::string fifo = dir.dir() + "fifo", to_zero = dir.dir() + "to_zero";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(symlink("/dev/zero", to_zero.c_str()), 0);
    const std::string paths[] = {dir.dir() + "missing", dir.folder(), fifo, "/dev/zero", to_zero};
    for (const Reader& r : readers())
        for (const std::string& p : paths) {
            const Outcome o = run([&] { return r.read(p, dir); });
            EXPECT_FALSE(o.ok) << r.name << " " << p;
            EXPECT_EQ(o.out, r.out(p)) << r.name << " " << p;
            EXPECT_EQ(o.err, r.err(p)) << r.name << " " << p;
        }
}
