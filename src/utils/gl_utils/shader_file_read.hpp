#pragma once

// Reading a GLSL file with the files it includes, so that programs can share code: a line
// `#include "name"` stands for the text of the file `name`, found in the folder of the file
// that names it. Included files may include others; they carry no "#version" line of their
// own. "#line" directives keep the compiler's line numbers those of each file: the including
// file is source string 0, the included ones are numbered from 1 in the order they appear.

#include <cstddef>
#include <string>

/// The "#line" value that makes the next line of a source line `next_line`, for the language
/// version of `version_line` (the source's "#version" line; without one, GLSL 1.10): before
/// GLSL 3.30, and in GLSL ES 1.00, the directive names the line before it.
int line_directive_value(const std::string& version_line, int next_line);

/// Length of the "#version" line that the source begins with (blanks and blank lines before
/// it allowed), newline included, with the number of lines it spans in `nb_lines`; 0 (and
/// `nb_lines` untouched) when the source begins with no such line.
size_t version_line_length(const std::string& src, int& nb_lines);

/// Reads the file at `path` into `text` with every include replaced by the included text.
/// On failure returns the line to report ("error : could not read shader file :" and the path
/// of a file that cannot be read, or "error : shader file includes itself :" and the path of a
/// file included again within its own text) and leaves `text` empty; on success returns "".
/// A file without an include is read unchanged.
std::string read_shader_file(const std::string& path, std::string& text);
