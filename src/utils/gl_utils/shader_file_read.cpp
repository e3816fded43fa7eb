/*
 * Expands a GLSL file and its includes into one string. read_shader_file loads the top file and
 * hands its text to an Expansion, which copies it line by line and calls itself at each include
 * line. The "#line" directives written around an included text depend on the top file's "#version"
 * line, so that line is extracted before the expansion starts. The first failure stops the whole
 * recursion and its message is passed back.
 */
#include "utils/gl_utils/shader_file_read.hpp"

#include "utils/gl_utils/shader.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace {

const char* const k_unreadable = "error : could not read shader file :";
const char* const k_cycle = "error : shader file includes itself :";

/// The name in a line `#include "name"` (blanks allowed around the '#', and a "//" comment
/// after the name); false for any other line.
bool include_name(const std::string& line, std::string& name)
{
    // The carriage return counts as a blank, so files with CRLF line ends are parsed too.
    const char* blanks = " \t\r";
    size_t i = line.find_first_not_of(blanks);
    if (i == std::string::npos || line[i] != '#') return false;
    i = line.find_first_not_of(blanks, i + 1);
    if (i == std::string::npos || line.compare(i, 7, "include") != 0) return false;
    const size_t open = line.find_first_not_of(blanks, i + 7);
    if (open == std::string::npos || line[open] != '"') return false;
    const size_t close = line.find('"', open + 1);
    // An empty name is no include. In `#include "a.glsl"` the quotes are at 9 and 16, so the name
    // is the 6 characters from 10.
    if (close == std::string::npos || close == open + 1) return false;
    const size_t rest = line.find_first_not_of(blanks, close + 1);
    if (rest != std::string::npos && line.compare(rest, 2, "//") != 0) return false;
    name = line.substr(open + 1, close - open - 1);
    return true;
}

bool read_text(const std::string& path, std::string& text)
{
    char* content = text_file_read(path.c_str());
    if (content == nullptr) return false;
    // Copies up to the first zero byte; the buffer is ours to free afterwards.
    text = content;
    std::free(content);
    return true;
}

/// One read of a file with its includes.
class Expansion
{
public:
    explicit Expansion(const std::string& version_line) : _version_line(version_line) {}

    /// Appends `text`, the text of `path` (source string `source`), to `out` with its includes
    /// replaced; false with the line to report in _error.
    bool expand(const std::string& path, int source, const std::string& text, std::string& out)
    {
        // Normalised so that "x/../a.glsl" and "a.glsl" compare equal in the cycle test. This
        // works on the text of the path alone, so symbolic links are not resolved.
        _chain.push_back(std::filesystem::path(path).lexically_normal());
        const std::filesystem::path dir = std::filesystem::path(path).parent_path();
        int line_no = 0;
        for (size_t pos = 0; pos < text.size();) {
            const size_t end = text.find('\n', pos);
            const size_t next = end == std::string::npos ? text.size() : end + 1;
            const std::string line = text.substr(pos, next - pos);
            pos = next;
            ++line_no;
            std::string name;
            // The newline is cut off for the test because include_name doesn't treat it as a
            // blank; the copy below keeps it.
            if (!include_name(line.substr(0, line.find('\n')), name)) {
                out += line;
                continue;
            }
            const std::string included = (dir / name).string();
            const std::filesystem::path key = std::filesystem::path(included).lexically_normal();
            // Looks at the files still being expanded, not at all those seen: a file included
            // twice side by side is expanded twice, under two source numbers.
            if (std::find(_chain.begin(), _chain.end(), key) != _chain.end()) {
                _error = k_cycle + included;
                return false;
            }
            std::string included_text;
            if (!read_text(included, included_text)) {
                _error = k_unreadable + included;
                return false;
            }
            // Numbered before the recursion: if the top file includes a then c, and a includes b,
            // they get a = 1, b = 2, c = 3.
            const int included_source = _next_source++;
            out += line_directive(1, included_source);
            if (!expand(included, included_source, included_text, out)) return false;
            // A directive must start on its own line, and the included text may lack a final
            // newline. out can't be empty here, as a directive was just appended.
            if (out.back() != '\n') out += '\n';
            out += line_directive(line_no + 1, source);
        }
        // Not reached on failure; the chain is then stale, so an Expansion serves for one read.
        _chain.pop_back();
        return true;
    }

    const std::string& error() const { return _error; }

private:
    /// The directive after which the next line is line `next_line` of source string `source`.
    std::string line_directive(int next_line, int source) const
    {
        return "#line " + std::to_string(line_directive_value(_version_line, next_line)) + " " +
               std::to_string(source) + "\n";
    }

    std::string _version_line;
    std::vector<std::filesystem::path> _chain; ///< the files being read, outermost first
    int _next_source = 1;
    std::string _error;
};

} // namespace

size_t version_line_length(const std::string& src, int& nb_lines)
{
    const size_t start = src.find_first_not_of(" \t\r\n");
    if (start == std::string::npos || src.compare(start, 8, "#version") != 0) return 0;
    const size_t end = src.find('\n', start);
    const size_t length = end == std::string::npos ? src.size() : end + 1;
    nb_lines = 0;
    // Blank lines before the directive count too: "\n#version 330\n" gives length 14 and 2 lines.
    for (size_t i = 0; i < length; ++i)
        if (src[i] == '\n') ++nb_lines;
    return length;
}

int line_directive_value(const std::string& version_line, int next_line)
{
    // Stays 110 when there is no directive or no number after it.
    int version = 110;
    const size_t at = version_line.find("#version");
    if (at != std::string::npos) std::sscanf(version_line.c_str() + at + 8, "%d", &version);
    const bool es = version_line.find(" es") != std::string::npos;
    // For next_line 6, "#version 150" gives 5, while "#version 330" and "#version 300 es" give 6.
    const bool names_next_line = es ? version >= 300 : version >= 330;
    return names_next_line ? next_line : next_line - 1;
}

std::string read_shader_file(const std::string& path, std::string& text)
{
    text.clear();
    std::string top;
    if (!read_text(path, top)) return k_unreadable + path;
    int nb_lines = 0;
    Expansion expansion(top.substr(0, version_line_length(top, nb_lines)));
    if (!expansion.expand(path, 0, top, text)) {
        // Drops the part expanded before the failure.
        text.clear();
        return expansion.error();
    }
    return std::string();
}
