#pragma once

// One piece of an OBJ file, parsed on its own thread. A large file is cut at line starts into
// chunks that are parsed side by side, then joined in file order (Obj_file::import_file).
// A chunk writes its vertices, normals, texture coordinates and faces straight into its slot
// of the final lists (sized from a count of the lines by their first letters), and records
// what depends on the statements before it as events: groups, materials and libraries, whose
// effect needs the state the whole file has built up to there, and messages, whose statement
// numbers count from the file's start. Negative numbers are resolved against the counts the
// chunk is told come before it; Obj_file parses the chunk again when they were not right.

#include "parsers/wavefront_records.hpp"

#include <cstddef>
#include <string_view>
#include <vector>

namespace Loader {

/// Where a chunk writes one list: into its slot of the final list, then, once that is full,
/// into a list of its own.
template <class T> struct Obj_chunk_list
{
    T* slot = nullptr;
    std::size_t capacity = 0;
    std::size_t size = 0; ///< elements written: the slot's, then the spill's
    std::vector<T> spill;

    void push_back(const T& x)
    {
        if (size < capacity)
            slot[size] = x;
        else
            spill.push_back(x);
        ++size;
    }
    /// Elements in the slot.
    std::size_t in_slot() const { return size < capacity ? size : capacity; }
    void clear()
    {
        size = 0;
        spill.clear();
    }
};

/// A statement whose effect or message depends on the statements before its chunk. Its text
/// is not copied (a file can hold millions of such statements): the event points into the
/// text, which is still there when the chunks are joined.
struct Obj_chunk_event
{
    enum Kind : unsigned char {
        DEG,       ///< "deg": its message
        CSTYPE,    ///< "cstype": its message
        FREE_FORM, ///< a free-form keyword outside cstype/end, at 'at': its messages
        FIELD,     ///< "the field ... could not be read": the quote runs from 'at' to the line end
        GROUP,     ///< "g" with a name other than "default", at 'at'
        USE_MATERIAL, ///< "usemtl" with the name at 'at' (null: "default")
        MATERIAL_LIB  ///< one library name of "mtllib", at 'at' (null: "default")
    };
    Kind kind;
    int statement;        ///< number of the statement in its chunk, from 1
    std::size_t nb_faces; ///< faces the chunk had made before the statement
    const char* at;
};

struct Obj_chunk
{
    // Set before parsing.
    const char* begin = nullptr; ///< where the first statement is looked for
    const char* end = nullptr;   ///< statements that start before it belong to the chunk
    /// Vertices, texture coordinates and normals before the chunk, for negative numbers.
    int v_base = 0, vt_base = 0, vn_base = 0;
    Obj_chunk_list<In::Vert> vertices;
    Obj_chunk_list<In::Tex_coord> tex_coords;
    Obj_chunk_list<In::Normal> normals;
    Obj_chunk_list<In::Face> faces;

    // Results.
    const char* first = nullptr; ///< start of the first statement (begin after white space)
    const char* stop = nullptr;  ///< start of the statement after the last (at or after end)
    int nb_statements = 0;
    bool counts_back = false; ///< a negative number was resolved against the bases
    std::vector<In::Vertex_param> params;
    std::vector<unsigned> points;
    std::vector<In::Line> lines;
    std::vector<Obj_chunk_event> events;
};

/// Parses the statements of 'text' that start in [chunk.begin, chunk.end) as the statement
/// loop of Obj_file reads them when it is at chunk.begin looking for a keyword: the last one
/// runs to its end, past chunk.end when it goes on there. Replaces the chunk's results.
void parse_obj_chunk(std::string_view text, Obj_chunk& chunk);

} // namespace Loader
