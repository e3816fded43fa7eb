/*
 * Checks that read_shader_file replaces include lines with the files they name and keeps line
 * numbers right for compiler messages. Each test writes small files to a scratch directory, reads
 * the main one and compares the whole resulting text. The function returns an empty string on
 * success and a message on failure; the text argument is overwritten on success and emptied on
 * failure.
 */
#include "utils/gl_utils/shader_file_read.hpp"

#include "support/scratch_dir.hpp"

#include <string>

#include <gtest/gtest.h>

namespace {

TEST(Shader_file_read, a_file_without_includes_reads_unchanged)
{
    Scratch_dir dir;
    // An include counts only as the first thing on its line, so neither the commented one nor the
    // one after code is opened.
    const std::string src = "#version 150\n"
                            "// #include \"not_at_the_start.glsl\" stays a comment\n"
                            "int x = 1; // #include \"nor_here.glsl\"\n"
                            "\n"
                            "void main() {}"; // no final newline
    const std::string path = dir.write("plain.glsl", src);
    std::string text = "left over";
    EXPECT_EQ(read_shader_file(path, text), "");
    EXPECT_EQ(text, src);
}

TEST(Shader_file_read, includes_are_replaced_between_line_directives)
{
    Scratch_dir dir;
    // outer.glsl names this file without lib/, so an include is looked up relative to the file
    // that contains it. The missing final newline must be supplied, or the next directive would
    // land on the same line as the code.
    dir.write("lib/inner.glsl", "float inner() { return 1.0; }"); // no final newline
    dir.write("lib/outer.glsl", "#include \"inner.glsl\"\n"
                                "float outer() { return inner(); }\n");
    const std::string path = dir.write("main.glsl", "#version 330\n"
                                                    "  #  include \"lib/outer.glsl\"  // shared\n"
                                                    "void main() {}\n");
    std::string text;
    ASSERT_EQ(read_shader_file(path, text), "");
    // Sources are numbered in the order they appear; GLSL 3.30 names the next line.
    EXPECT_EQ(text, "#version 330\n"
                    "#line 1 1\n"
                    "#line 1 2\n"
                    "float inner() { return 1.0; }\n"
                    "#line 2 1\n"
                    "float outer() { return inner(); }\n"
                    "#line 3 0\n"
                    "void main() {}\n");
}

TEST(Shader_file_read, line_directives_follow_the_language_version)
{
    Scratch_dir dir;
    dir.write("shared.glsl", "float f();\n");
    struct Row
    {
        const char* version_line;
        const char* expected_directives; ///< before, then after, the included text
    };
    const Row rows[] = {
        {"", "#line 0 1\nfloat f();\n#line 1 0\n"}, // no version line: GLSL 1.10
        {"#version 150 compatibility\n", "#line 0 1\nfloat f();\n#line 2 0\n"},
        {"#version 410\n", "#line 1 1\nfloat f();\n#line 3 0\n"},
        {"#version 100 es\n", "#line 0 1\nfloat f();\n#line 2 0\n"},
        {"#version 300 es\n", "#line 1 1\nfloat f();\n#line 3 0\n"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.version_line);
        const std::string path =
            dir.write("main.glsl", std::string(r.version_line) + "#include \"shared.glsl\"\nx\n");
        std::string text;
        ASSERT_EQ(read_shader_file(path, text), "");
        EXPECT_EQ(text, std::string(r.version_line) + r.expected_directives + "x\n");
    }
}

TEST(Shader_file_read, a_file_may_be_included_twice)
{
    Scratch_dir dir;
    dir.write("decl.glsl", "d\n");
    const std::string path =
        dir.write("main.glsl", "#include \"decl.glsl\"\n#include \"./decl.glsl\"\n");
    std::string text;
    ASSERT_EQ(read_shader_file(path, text), "");
    // Each inclusion gets a fresh source number, 1 then 2, even for the same file. Only an include
    // that leads back to a file still being read is an error.
    EXPECT_EQ(text, "#line 0 1\nd\n#line 1 0\n#line 0 2\nd\n#line 2 0\n");
}

TEST(Shader_file_read, an_unreadable_file_is_named)
{
    Scratch_dir dir;
    const std::string missing = dir.dir() + "missing.glsl";
    std::string text = "left over";
    EXPECT_EQ(read_shader_file(missing, text), "error : could not read shader file :" + missing);
    EXPECT_EQ(text, "");

    // An include that can't be read (missing, or empty like an empty shader file) fails the
    // whole file.
    dir.write("empty.glsl", "");
    for (const char* name : {"gone.glsl", "empty.glsl"}) {
        SCOPED_TRACE(name);
        const std::string path =
            dir.write("main.glsl", std::string("a\n#include \"") + name + "\"\nb\n");
        // The line "a" was read before the include failed, yet none of it may remain in text.
        EXPECT_EQ(read_shader_file(path, text),
                  "error : could not read shader file :" + dir.dir() + name);
        EXPECT_EQ(text, "");
    }
}

TEST(Shader_file_read, a_file_that_includes_itself_is_refused)
{
    Scratch_dir dir;
    const std::string self = dir.write("self.glsl", "#include \"self.glsl\"\n");
    std::string text;
    EXPECT_EQ(read_shader_file(self, text),
              "error : shader file includes itself :" + dir.dir() + "self.glsl");
    EXPECT_EQ(text, "");

    // Through another file, and under another spelling of its path.
    dir.write("sub/b.glsl", "#include \"../a.glsl\"\n");
    const std::string a = dir.write("a.glsl", "x\n#include \"sub/b.glsl\"\n");
    // The message keeps the path as it was put together, the directory of b.glsl plus "../a.glsl",
    // though the comparison must see that it is the same file as a.glsl.
    EXPECT_EQ(read_shader_file(a, text),
              "error : shader file includes itself :" + dir.dir() + "sub/../a.glsl");
    EXPECT_EQ(text, "");
}

} // namespace
