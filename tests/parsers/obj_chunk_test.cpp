// A file parsed in chunks side by side reads exactly as in one piece: the same records, field
// by field, and the same messages in the same order, however many chunks it is cut into.

#include "parsers/obj_file.hpp"

#include "support/obj_records_text.hpp"
#include "support/scratch_dir.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

/// Chunk counts the comparisons cut files into: a few lines per chunk, a line or less, and
/// more chunks than bytes in the small files.
const int g_chunk_counts[] = {2, 3, 5, 8, 13, 31, 97};

struct Import
{
    std::string records, errors;
    bool ok;
};

Import import_in_chunks(const std::string& path, int nb_chunks)
{
    Loader::Obj_file obj;
    obj.set_nb_chunks(nb_chunks);
    testing::internal::CaptureStderr();
    Import r;
    r.ok = obj.import_file(path);
    r.errors = testing::internal::GetCapturedStderr();
    r.records = obj_records_text(obj);
    return r;
}

/// Imports 'path' in one chunk and in each of g_chunk_counts, and expects the same each time.
void expect_same_in_chunks(const std::string& path)
{
    const Import one = import_in_chunks(path, 1);
    for (int nb : g_chunk_counts) {
        const Import many = import_in_chunks(path, nb);
        EXPECT_EQ(many.ok, one.ok) << path << ", " << nb << " chunks";
        EXPECT_EQ(many.records, one.records) << path << ", " << nb << " chunks";
        EXPECT_EQ(many.errors, one.errors) << path << ", " << nb << " chunks";
    }
}

std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

/// Writes a fuzz seed as the fuzz target does: what follows its line "#MTL" is the library
/// m.mtl beside m.obj.
std::string write_seed(const Scratch_dir& dir, const std::string& input)
{
    const std::string marker = "\n#MTL\n";
    const std::size_t split = input.find(marker);
    if (split == std::string::npos) return dir.write("m.obj", input);
    dir.write("m.mtl", input.substr(split + marker.size()));
    return dir.write("m.obj", input.substr(0, split + 1));
}

/// A random OBJ text of every kind of statement the reader knows, well and badly written:
/// statements that share a line or run over several, numbers that count back past lines that
/// did not read, libraries, groups and materials, comments, carriage returns, NUL bytes.
class Obj_generator
{
public:
    explicit Obj_generator(unsigned seed) : _rng(seed) {}

    std::string text(int nb_statements)
    {
        std::string s;
        for (int i = 0; i < nb_statements; ++i) {
            s += blanks();
            s += statement();
            s += line_end();
        }
        if (pick(4) == 0 && !s.empty()) s.pop_back(); // no final line end
        return s;
    }

private:
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(_rng); }

    std::string blanks()
    {
        switch (pick(12)) {
        case 0:
            return " ";
        case 1:
            return "\t ";
        case 2:
            return "\n";
        default:
            return "";
        }
    }
    std::string line_end() { return pick(6) == 0 ? "\r\n" : pick(20) == 0 ? " \n\n" : "\n"; }

    std::string number()
    {
        static const char* const numbers[] = {"0",     "1",   "-2.5",  "0.25", "1e3",   ".5",
                                              "-0.75", "3.0", "1e-40", "7",    "12345", "-1",
                                              "nan",   "x",   "1e400", "+4",   "2.",    "1.5e+2"};
        return numbers[pick(pick(8) == 0 ? 18 : 12)];
    }
    std::string numbers(int n)
    {
        std::string s;
        for (int i = 0; i < n; ++i)
            s += " " + number();
        return s;
    }
    std::string index()
    {
        switch (pick(10)) {
        case 0:
            return std::to_string(-1 - pick(5)); // counting back
        case 1:
            return std::to_string(-20 - pick(200)); // past the first, often
        case 2:
            return "0";
        default:
            return std::to_string(1 + pick(30));
        }
    }
    std::string corner()
    {
        switch (pick(6)) {
        case 0:
            return index();
        case 1:
            return index() + "/" + index();
        case 2:
            return index() + "//" + index();
        case 3:
            return index() + "/" + index() + "/";
        case 4:
            return pick(8) ? index() + "/" + index() + "/" + index() : "/" + index();
        default:
            return index() + "/" + index() + "/" + index();
        }
    }
    std::string corners(int n, bool continued)
    {
        std::string s;
        for (int i = 0; i < n; ++i) {
            s += (pick(5) == 0 ? "\t" : " ") + corner();
            if (continued && pick(4) == 0) s += " \\\n";
        }
        return s;
    }
    std::string name()
    {
        static const char* const names[] = {"a", "b", "c", "zz", "default", "g1"};
        return names[pick(6)];
    }

    std::string statement()
    {
        switch (pick(30)) {
        case 0:
        case 1:
        case 2:
        case 3:
            return "v" + numbers(pick(8) == 0 ? 2 + pick(3) : 3);
        case 4:
        case 5:
            return "vt" + numbers(pick(6) == 0 ? 1 + pick(3) : 2);
        case 6:
        case 7:
            return "vn" + numbers(pick(6) == 0 ? 2 + pick(3) : 3);
        case 8:
        case 9:
        case 10:
        case 11:
            return (pick(10) ? "f" : "fo") + corners(pick(6) == 0 ? pick(3) : 3 + pick(4), false);
        case 12:
            return "v" + numbers(3) + " v" + numbers(3); // two statements on one line
        case 13:
            return pick(2) ? "g " + name() : "g";
        case 14:
            return pick(3) ? "usemtl " + name() : "usemtl";
        case 15: {
            static const char* const libs[] = {"lib.mtl", "none.mtl", "lib.mtl other.mtl", ""};
            return std::string("mtllib ") + libs[pick(4)];
        }
        case 16:
            return "p" + corners(1 + pick(4), true);
        case 17:
            return "l" + corners(1 + pick(4), true);
        case 18:
            return "# comment " + number();
        case 19:
            return pick(2) ? "s off" : "o thing" + numbers(pick(3));
        case 20:
            return "deg 3 3";
        case 21:
            return "cstype bezier";
        case 22:
            return "bzp 1 2 3 \\\n 4 5 6" + numbers(pick(3));
        case 23:
            return pick(2) ? "end 1 2 \\\n 3 \\\n 4" : "curv 0 1 1 2";
        case 24:
            return "vp" + numbers(pick(4));
        case 25:
            return std::string("v 1 2 \0 3", 9);
        case 26: { // a statement continued over many lines
            std::string s = "p";
            for (int i = 0, n = 2 + pick(20); i < n; ++i)
                s += " " + index() + " \\\n";
            return s + " 1";
        }
        case 27:
            return "";
        default:
            return "f" + corners(3 + pick(2), false);
        }
    }

    std::mt19937 _rng;
};

} // namespace

TEST(Obj_chunks, seed_and_shipped_files_read_the_same_in_any_number_of_chunks)
{
    std::vector<std::string> files;
    for (const char* folder : {"/fuzz/obj_fuzz", "/fuzz/mesh_build_fuzz"})
        for (const auto& e :
             std::filesystem::directory_iterator(std::string(QV_TEST_DATA_DIR) + folder))
            files.push_back(e.path().string());
    ASSERT_GE(files.size(), 8u);
    for (const std::string& f : files) {
        SCOPED_TRACE(f);
        Scratch_dir dir;
        expect_same_in_chunks(write_seed(dir, read_file(f)));
    }
    // The shipped mesh, read in place beside its library.
    expect_same_in_chunks(std::string(QV_SOURCE_DIR) + "/resource/meshes/crate.obj");
}

TEST(Obj_chunks, generated_files_read_the_same_in_any_number_of_chunks)
{
    Scratch_dir dir;
    dir.write("lib.mtl", "newmtl a\nKd 1 0 0\nnewmtl b\nfoo 1\nnewmtl c\nnewmtl a\n");
    dir.write("other.mtl", "newmtl zz\nd 0.5\n");
    for (unsigned seed = 1; seed <= 120; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Obj_generator gen(seed);
        expect_same_in_chunks(dir.write("m.obj", gen.text(20 + int(seed % 7) * 40)));
        if (HasFailure()) break; // one seed's differences are enough to read
    }
}

// The two ways a chunk's own view can be wrong, each in a file where it decides the result.
TEST(Obj_chunks, statements_continued_over_chunks_and_counts_that_lines_do_not_give)
{
    struct Case
    {
        const char* what;
        std::string text;
    };
    std::string long_points = "v 0 0 0\np";
    for (int i = 0; i < 200; ++i)
        long_points += " 1 \\\n";
    long_points += " 1\nv 1 1 1\nf -1 -2 1\n";
    std::string miscounted;
    for (int i = 0; i < 40; ++i)
        miscounted += i % 3 == 0 ? " v 1 2 3\n" : i % 3 == 1 ? "v 1 2\n" : "v 4 5 6 v 7 8 9\n";
    for (int i = 0; i < 40; ++i)
        miscounted += "vt 0 0 vt 1 1\nvn 0 0 1 vn 1 0 0\nf -1/-1/-1 -2/-2/-2 -3/-3/-3\n";
    const Case cases[] = {
        {"a point statement continued over most of the file", long_points},
        {"vertex lines the line count takes wrongly, then faces counting back", miscounted},
        {"a free-form statement continued over the file", "v 0 0 0\nend " + std::string(300, '\\') +
                                                              "\n" + std::string(50, ' ') + "\\\n" +
                                                              "v 1 1 1\nf -1 -2 -1\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scratch_dir dir;
        expect_same_in_chunks(dir.write("m.obj", c.text));
    }
}
