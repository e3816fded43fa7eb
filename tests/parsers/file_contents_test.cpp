// Files that another program changes while they are read: mapped text cut short under the
// reader reads as zeros instead of ending the process, and every reader that takes its text
// from File_contents reports the file in one line and keeps nothing of it.

#include "parsers/file_contents.hpp"

#include "meshes/mesh_off_reader.hpp"
#include "parsers/obj_file.hpp"
#include "parsers/off_file.hpp"
#include "support/scratch_dir.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <thread>

using Loader::File_contents;

namespace {

/// Runs 'change' on a file's path right after a reader has loaded it, before it parses.
class Change_after_load
{
public:
    // The function is stored before the hook is set, so the hook finds it from the first load on.
    // Both are shared by the whole process, so two of these objects must not be alive at once: the
    // second would replace the function of the first, and whichever ended first would remove the
    // hook for both.
    explicit Change_after_load(std::function<void(const std::string&)> change)
    {
        action() = std::move(change);
        File_contents::set_loaded_hook(&call);
    }
    ~Change_after_load()
    {
        // The hook goes first, so that no load can call it while the function is being dropped.
        File_contents::set_loaded_hook(nullptr);
        action() = nullptr;
    }

private:
    // The hook is a plain function pointer and cannot carry captured values, so the function to
    // run is kept in a static that call() can reach.
    static std::function<void(const std::string&)>& action()
    {
        static std::function<void(const std::string&)> a;
        return a;
    }
    static void call(const std::string& path)
    {
        if (action()) action()(path);
    }
};

/// Cuts a file to 4 KiB: the pages after the first are gone from every mapping of it.
void cut_short(const std::string& path)
{
    // A failed assertion here only leaves this function; the calling test goes on.
    ASSERT_EQ(truncate(path.c_str(), 4096), 0);
}

/// Gives the file the modification time 'sec' (seconds after the epoch).
void set_mtime(const std::string& path, time_t sec)
{
    // The first entry is the access time and the second the modification time; both get the same
    // value.
    const struct timespec times[2] = {{sec, 0}, {sec, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

/// An OBJ file of about 2.8 MB: a grid of vertices and triangles.
std::string grid_obj()
{
    std::string s;
    // 200 * 200 = 40000 vertices and 2 * 199 * 199 = 79202 triangles.
    const int n = 200;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
            s += "v " + std::to_string(i) + ".125 " + std::to_string(j) + ".5 0.0625\n";
    for (int j = 0; j + 1 < n; ++j)
        for (int i = 0; i + 1 < n; ++i) {
            // OBJ counts vertices from 1. The first cell has a = 1 and gives the faces 1 2 202 and
            // 1 202 201.
            const int a = j * n + i + 1;
            s += "f " + std::to_string(a) + " " + std::to_string(a + 1) + " " +
                 std::to_string(a + n + 1) + "\nf " + std::to_string(a) + " " +
                 std::to_string(a + n + 1) + " " + std::to_string(a + n) + "\n";
        }
    return s;
}

/// The same grid as OFF (about 1.1 MB).
std::string grid_off()
{
    const int n = 200;
    // The header gives the numbers of vertices, faces and edges; the edge count is written as 0.
    std::string s =
        "OFF\n" + std::to_string(n * n) + " " + std::to_string(2 * (n - 1) * (n - 1)) + " 0\n";
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
            s += std::to_string(i) + " " + std::to_string(j) + " 0\n";
    for (int j = 0; j + 1 < n; ++j)
        for (int i = 0; i + 1 < n; ++i) {
            // OFF counts vertices from 0, so the first cell gives 0 1 201 and 0 201 200.
            const int a = j * n + i;
            s += "3 " + std::to_string(a) + " " + std::to_string(a + 1) + " " +
                 std::to_string(a + n + 1) + "\n3 " + std::to_string(a) + " " +
                 std::to_string(a + n + 1) + " " + std::to_string(a + n) + "\n";
        }
    return s;
}

} // namespace

TEST(File_contents, a_file_cut_short_under_the_mapping_reads_zeros_and_is_reported)
{
    Scratch_dir dir;
    const std::string text = grid_obj();
    const std::string path = dir.write("m.obj", text);
    File_contents contents;
    ASSERT_TRUE(contents.load(path));
    EXPECT_FALSE(contents.changed());
    cut_short(path);
    // Every page is read, on this thread and on another: past the cut they hold zeros.
    const std::string_view t = contents.text();
    // The text keeps the length it had when loaded, although the file now has only 4096 bytes.
    ASSERT_EQ(t.size(), text.size());
    EXPECT_EQ(t.substr(0, 4096), std::string_view(text).substr(0, 4096));
    std::size_t nonzero = 0;
    // A fault is raised on the thread that touches the page, so the second half is read on another
    // thread to show that the handling is not tied to the loading one.
    std::thread other([&] {
        for (std::size_t i = t.size() / 2; i < t.size(); ++i)
            nonzero += t[i] != 0;
    });
    // The join comes before the loop below, because both add to the same plain counter.
    other.join();
    for (std::size_t i = 4096; i < t.size() / 2; ++i)
        nonzero += t[i] != 0;
    EXPECT_EQ(nonzero, 0u);
    EXPECT_TRUE(contents.changed());

    // What is left loads as it is.
    File_contents again;
    // A new load takes the size the file has now, so the shortened file counts as unchanged.
    ASSERT_TRUE(again.load(path));
    EXPECT_EQ(again.text(), std::string_view(text).substr(0, 4096));
    EXPECT_FALSE(again.changed());
}

TEST(File_contents, changes_after_loading_are_reported)
{
    struct Case
    {
        const char* what;
        std::string before; ///< the file when it is loaded
        std::function<void(const std::string& path)> change;
        bool changed;
    };
    // Longer than 4096 bytes, so that cut_short really removes something.
    const std::string big(100000, 'a');
    const Case cases[] = {
        {"left alone", big, [](const std::string&) {}, false},
        {"read, left alone", "", [](const std::string&) {}, false},
        {"cut short", big, [](const std::string& p) { cut_short(p); }, true},
        {"grown", big,
         [](const std::string& p) {
             // Appending changes the size of the file.
             std::FILE* f = std::fopen(p.c_str(), "ab");
             std::fputs("more", f);
             std::fclose(f);
         },
         true},
        {"written in place", big,
         [&](const std::string& p) {
             // This mode overwrites the first byte and keeps the size at 100000, so the
             // modification time is what gives the change away. It is set explicitly, to a value
             // that differs from the one before loading.
             std::FILE* f = std::fopen(p.c_str(), "r+b");
             std::fputs("b", f);
             std::fclose(f);
             set_mtime(p, 1700000000);
         },
         true},
        {"read, then written", "",
         [](const std::string& p) {
             // The file grows from 0 to 8 bytes after it was loaded as empty.
             std::FILE* f = std::fopen(p.c_str(), "ab");
             std::fputs("v 1 2 3\n", f);
             std::fclose(f);
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scratch_dir dir;
        const std::string path = dir.write("f", c.before);
        // A fixed time in the past, so that a later write is sure to give a different one, however
        // coarse the clock of the file system is.
        set_mtime(path, 1600000000);
        File_contents contents;
        ASSERT_TRUE(contents.load(path));
        c.change(path);
        EXPECT_EQ(contents.changed(), c.changed);
    }
    // A file that reports no size is read to its end, which is no change.
    File_contents status;
    // Files under /proc report size 0 but have content, so finding more text than the reported
    // size must not be taken for a change.
    ASSERT_TRUE(status.load("/proc/self/status"));
    EXPECT_NE(status.text().find("Name:"), std::string_view::npos);
    EXPECT_FALSE(status.changed());
    // An object that never loaded anything has nothing that could change.
    EXPECT_FALSE(File_contents().changed());
}

TEST(File_contents, a_fault_outside_every_watched_mapping_still_ends_the_process)
{
    Scratch_dir dir;
    const std::string path = dir.write("m.obj", grid_obj());
    // It stays alive during the death test, so the handler has a watched mapping at the time of
    // the fault and must tell that the address lies outside it.
    File_contents watched; // installs the handler
    ASSERT_TRUE(watched.load(path));
    // The child process maps the file itself with mmap, cuts it and reads its last byte, which
    // lies on a page that no longer has any file behind it. The read goes through a volatile
    // variable so that the compiler keeps it. Handling such a fault as well would hide real errors
    // elsewhere in the program.
    EXPECT_DEATH(
        {
            const int fd = open(path.c_str(), O_RDONLY);
            const std::size_t size = std::size_t(lseek(fd, 0, SEEK_END));
            const char* p =
                static_cast<const char*>(mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0));
            cut_short(path);
            volatile char c = p[size - 1];
            (void)c;
        },
        "");
}

// Every reader, with the file cut short or written to between its loading and its parsing.
TEST(File_contents, readers_report_a_file_that_changed_and_keep_nothing)
{
    Scratch_dir dir;
    const std::string obj = dir.write("m.obj", grid_obj());
    const std::string off = dir.write("m.off", grid_off());
    // The expected messages are compared whole, so any extra line on the error stream fails the
    // test.
    const std::string changed_obj = Loader::changed_while_read_message(obj);
    const std::string changed_off = Loader::changed_while_read_message(off);

    for (int nb_chunks : {0, 1, 8}) {
        SCOPED_TRACE(std::to_string(nb_chunks) + " chunks");
        Change_after_load change([](const std::string& p) { cut_short(p); });
        // The previous round left the file cut to 4096 bytes, so it is written out again. The hook
        // runs on loading, not on writing, and therefore leaves this step alone.
        dir.write("m.obj", grid_obj());
        Loader::Obj_file reader;
        reader.set_nb_chunks(nb_chunks);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(reader.import_file(obj));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), changed_obj);
        // The first page still holds good vertex lines, so an empty mesh shows that the part
        // already parsed was dropped as well.
        EXPECT_TRUE(reader._mesh->vertices.empty());
        EXPECT_TRUE(reader._mesh->faces.empty());
    }
    {
        SCOPED_TRACE("OBJ written in place");
        Change_after_load change([](const std::string& p) {
            std::FILE* f = std::fopen(p.c_str(), "r+b");
            std::fputs("f", f); // "v 0.125 ..." becomes "f 0.125 ..."
            std::fclose(f);
            // One byte was replaced and the size is the same, so the new time makes the change
            // visible.
            set_mtime(p, 1700000000);
        });
        dir.write("m.obj", grid_obj());
        // The time is set after the file is written, since writing would move it again.
        set_mtime(obj, 1600000000);
        Loader::Obj_file reader;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(reader.import_file(obj));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), changed_obj);
        EXPECT_TRUE(reader._mesh->faces.empty());
    }
    {
        SCOPED_TRACE("OFF loader");
        Change_after_load change([](const std::string& p) { cut_short(p); });
        // The constructor does the reading, so both captures have to start before the reader is
        // created.
        testing::internal::CaptureStderr();
        testing::internal::CaptureStdout();
        Loader::Off_file reader(off);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), changed_off);
        EXPECT_TRUE(reader._mesh._vertices.empty());
        EXPECT_TRUE(reader._mesh._triangles.empty());
        EXPECT_TRUE(reader._mesh._groups.empty());
    }
    {
        SCOPED_TRACE("the mesh's own OFF reading");
        // The block above cut this file, so it is restored before the next reader gets it.
        dir.write("m.off", grid_off());
        Change_after_load change([](const std::string& p) { cut_short(p); });
        Mesh_off_reader::Off_data d;
        testing::internal::CaptureStderr();
        // A changed file gives the status of a malformed one; the message on the error stream
        // tells them apart.
        EXPECT_EQ(Mesh_off_reader::read(off.c_str(), d), Mesh_off_reader::EStatus::MALFORMED);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), changed_off);
        EXPECT_EQ(d.nb_vert, 0);
        EXPECT_TRUE(d.tri.empty());
    }
    {
        SCOPED_TRACE("a material library");
        std::string lib;
        // Each entry takes at least 19 bytes, so the library has more than 76000 and the cut falls
        // well inside it.
        for (int i = 0; i < 4000; ++i)
            lib += "newmtl m" + std::to_string(i) + "\nKd 1 0 0\n";
        const std::string mtl = dir.write("m.mtl", lib);
        const std::string with_lib = dir.write("lib.obj", "mtllib m.mtl\nv 0 0 0\nv 1 0 0\n"
                                                          "v 0 1 0\nusemtl m1\nf 1 2 3\n");
        Change_after_load change([&](const std::string& p) {
            // The hook is called for the OBJ file as well as for its library; only the library is
            // cut.
            if (p == mtl) cut_short(p);
        });
        Loader::Obj_file reader;
        testing::internal::CaptureStderr();
        // A library that changed costs the materials, not the mesh: the import succeeds and keeps
        // its face.
        EXPECT_TRUE(reader.import_file(with_lib));
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  Loader::changed_while_read_message(mtl) +
                      "[WARNING] Unable to load material file: " + mtl + "\n");
        // Material m1 lies within the first 4096 bytes and would still be readable, so an empty
        // list shows that nothing of the library is kept. The usemtl line then names no known
        // material and no group is made.
        EXPECT_TRUE(reader._mesh->materials.empty());
        EXPECT_EQ(reader._mesh->faces.size(), 1u);
        EXPECT_TRUE(reader._mesh->groups.empty());
    }
}
