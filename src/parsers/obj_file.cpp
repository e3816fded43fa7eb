#include "parsers/obj_file.hpp"

#include "parsers/abs_mesh.hpp"
#include "parsers/file_contents.hpp"
#include "parsers/input_file.hpp"
#include "parsers/material_fields.hpp"
#include "parsers/obj_chunk.hpp"
#include "parsers/obj_line_counts.hpp"
#include "parsers/text_cursor.hpp"
#include "parsers/warning_echo.hpp"
#include "utils/parallel_ranges.hpp"
#include "utils/prefault_pages.hpp"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <iostream>
#include <iterator>
#include <thread>

namespace Loader {

namespace {

/// Below this many bytes a chunk is not worth a thread.
const std::size_t k_chunk_bytes = std::size_t(1) << 20;
/// Chunks per hardware thread for a large file: the threads take the next chunk as they are
/// done with one, so that a slower kind of line (faces) does not keep one thread going alone.
const int k_chunks_per_thread = 4;

/// Runs task(i) for every i in [0, nb_tasks) on nb_threads threads, the calling one among them;
/// each thread takes the next task as it is done with one.
template <class F> void run_tasks(int nb_tasks, int nb_threads, const F& task)
{
    if (nb_tasks <= 0) return;
    nb_threads = std::max(1, std::min(nb_threads, nb_tasks));
    std::atomic<int> next{0};
    Parallel::run_ranges(nb_threads, nb_threads, [&](int, int, int) {
        for (int i = next++; i < nb_tasks; i = next++)
            task(i);
    });
}

/// The first line start at or after text[at].
const char* line_start_at(std::string_view text, std::size_t at)
{
    const char* const end = text.data() + text.size();
    const char* p = text.data() + at;
    if (at == 0 || p >= end || p[-1] == '\n') return p;
    const void* nl = std::memchr(p, '\n', std::size_t(end - p));
    return nl ? static_cast<const char*>(nl) + 1 : end;
}

/// Joins the pieces of one list that the chunks wrote: nothing to do when every chunk filled
/// its slot exactly; gaps are closed in place; what chunks wrote past their slots is copied in.
template <class T>
void join_list(std::vector<T>& list, std::vector<Obj_chunk>& chunks,
               Obj_chunk_list<T> Obj_chunk::*member)
{
    std::size_t total = 0;
    bool exact = true, spilled = false;
    for (Obj_chunk& c : chunks) {
        const Obj_chunk_list<T>& l = c.*member;
        total += l.size;
        exact &= l.size == l.capacity;
        spilled |= !l.spill.empty();
    }
    if (exact) return;
    if (!spilled) {
        // Each slot moves down over the gaps before it, in file order.
        T* out = list.data();
        for (Obj_chunk& c : chunks) {
            const Obj_chunk_list<T>& l = c.*member;
            if (out != l.slot) std::copy(l.slot, l.slot + l.size, out);
            out += l.size;
        }
        list.resize(total);
        return;
    }
    std::vector<T> joined;
    joined.reserve(total);
    for (Obj_chunk& c : chunks) {
        const Obj_chunk_list<T>& l = c.*member;
        joined.insert(joined.end(), l.slot, l.slot + l.in_slot());
        joined.insert(joined.end(), l.spill.begin(), l.spill.end());
    }
    list.swap(joined);
}

} // namespace

Obj_file::Obj_file()
{
    init();
}

Obj_file::Obj_file(const std::string& path) : Base_loader(path)
{
    init();
    import_file(path);
}

Obj_file::~Obj_file() {}

void Obj_file::init()
{
    _mesh.reset(new Wavefront_mesh());
    _data.reset(new Wavefront_data());
}

void Obj_file::release()
{
    _mesh.reset();
    _data.reset();
}

void Obj_file::get_anims(std::vector<Base_anim_eval*>& anims) const
{
    anims.clear();
}

namespace {

/// The records' positions, normals, texture coordinates and faces lent to an abstract mesh for
/// as long as this object lives, then given back: the mesh build reads a few hundred megabytes
/// of a large file where the parser wrote them, instead of a copy.
class Lent_lists
{
public:
    Lent_lists(Wavefront_mesh& records, Abs_mesh& mesh) : _records(records), _mesh(mesh)
    {
        swap_lists();
    }
    ~Lent_lists() { swap_lists(); }
    Lent_lists(const Lent_lists&) = delete;
    Lent_lists& operator=(const Lent_lists&) = delete;

private:
    void swap_lists()
    {
        _records.vertices.swap(_mesh._vertices);
        _records.normals.swap(_mesh._normals);
        _records.tex_coords.swap(_mesh._tex_coords);
        _records.faces.swap(_mesh._triangles);
    }

    Wavefront_mesh& _records;
    Abs_mesh& _mesh;
};

} // namespace

int Obj_file::fill_scene(Scene_tree& tree, int kinds)
{
    Abs_mesh mesh;
    if (!_mesh) return add_mesh_object(tree, kinds, mesh);
    mesh._mesh_path = _path;
    copy_groups_and_materials(mesh);
    const Lent_lists lent(*_mesh, mesh);
    return add_mesh_object(tree, kinds, mesh);
}

std::string Obj_file::eat_line(Text_cursor& in)
{
    return std::string(in.rest_of_line());
}

std::string Obj_file::read_chunk(Text_cursor& in)
{
    std::string chunk;
    while (!in.at_end()) {
        char c = in.peek();
        in.advance();
        if (c == '\n') break;
        if (c == '\\') {
            in.rest_of_line();
            continue;
        }
        chunk += c;
    }
    if (!chunk.empty() && chunk.back() == '\r') chunk.pop_back();
    return chunk;
}

bool Obj_file::import_file(const std::string& path)
{
    update_paths(path);
    init();
    _libraries_read.clear();
    _first_material.clear();
    _nb_named = 0;
    File_contents contents;
    if (!contents.load(path)) return false;
    if (parse(contents)) return true;
    // Whatever another program did to the file meanwhile, what was read of it is not kept:
    // a file cut short reads as zeros past its new end, one written to as a mix of both.
    init();
    _libraries_read.clear();
    _first_material.clear();
    _nb_named = 0;
    std::cerr << changed_while_read_message(path);
    return false;
}

bool Obj_file::parse(const File_contents& contents)
{
    const std::string_view text = contents.text();
    const char* const text_end = text.data() + text.size();
    const int hw = int(std::max(1u, std::thread::hardware_concurrency()));
    const int nb = _nb_chunks > 0
                       ? _nb_chunks
                       : int(std::max<std::size_t>(
                             1, std::min<std::size_t>(text.size() / k_chunk_bytes,
                                                      std::size_t(k_chunks_per_thread * hw))));
    const int nb_threads = std::min(nb, hw);
    std::vector<Obj_chunk> chunks(static_cast<std::size_t>(nb));

    // Chunk c starts at the first line start in its share of the bytes; its lines size its
    // slots in the lists.
    std::vector<Obj_line_counts> counts(chunks.size());
    run_tasks(nb, nb_threads, [&](int c) {
        const std::size_t share_end = Parallel::range_start(text.size(), nb, c + 1);
        chunks[std::size_t(c)].begin =
            line_start_at(text, Parallel::range_start(text.size(), nb, c));
        counts[std::size_t(c)] =
            count_obj_lines(chunks[std::size_t(c)].begin, text.data() + share_end, text_end);
    });
    Obj_line_counts total;
    for (std::size_t c = 0; c < chunks.size(); ++c) {
        chunks[c].end = c + 1 < chunks.size() ? chunks[c + 1].begin : text_end;
        chunks[c].v_base = int(total.v);
        chunks[c].vt_base = int(total.vt);
        chunks[c].vn_base = int(total.vn);
        total.add(counts[c]);
    }
    Wavefront_mesh& m = *_mesh;
    Wavefront_data& d = *_data;
    m.vertices.reserve(total.v);
    m.tex_coords.reserve(total.vt);
    m.normals.reserve(total.vn);
    m.faces.reserve(total.faces);
    // The chunks' threads would fault the fresh lists in page by page; asked for at once,
    // their pages come several times faster.
    Parallel::prefault({{m.vertices.data(), total.v * sizeof(In::Vert)},
                        {m.tex_coords.data(), total.vt * sizeof(In::Tex_coord)},
                        {m.normals.data(), total.vn * sizeof(In::Normal)},
                        {m.faces.data(), total.faces * sizeof(In::Face)}});
    m.vertices.resize(total.v);
    m.tex_coords.resize(total.vt);
    m.normals.resize(total.vn);
    m.faces.resize(total.faces);
    Obj_line_counts at;
    for (std::size_t c = 0; c < chunks.size(); ++c) {
        Obj_chunk& k = chunks[c];
        k.vertices.slot = m.vertices.data() + at.v;
        k.vertices.capacity = counts[c].v;
        k.tex_coords.slot = m.tex_coords.data() + at.vt;
        k.tex_coords.capacity = counts[c].vt;
        k.normals.slot = m.normals.data() + at.vn;
        k.normals.capacity = counts[c].vn;
        k.faces.slot = m.faces.data() + at.faces;
        k.faces.capacity = counts[c].faces;
        at.add(counts[c]);
    }

    run_tasks(nb, nb_threads, [&](int c) { parse_obj_chunk(text, chunks[std::size_t(c)]); });

    // Each chunk began at a line start looking for a keyword. Where the statement that ends a
    // chunk went on into the next one (a continued line), that one is parsed again from where
    // the statement ended, once the chunks before it are right.
    auto set_bases = [&](std::size_t c) {
        Obj_line_counts before;
        for (std::size_t i = 0; i < c; ++i)
            before.add({chunks[i].vertices.size, chunks[i].tex_coords.size, chunks[i].normals.size,
                        chunks[i].faces.size});
        const bool same = chunks[c].v_base == int(before.v) &&
                          chunks[c].vt_base == int(before.vt) &&
                          chunks[c].vn_base == int(before.vn);
        chunks[c].v_base = int(before.v);
        chunks[c].vt_base = int(before.vt);
        chunks[c].vn_base = int(before.vn);
        return same;
    };
    for (std::size_t c = 1; c < chunks.size(); ++c) {
        if (chunks[c].first == chunks[c - 1].stop) continue;
        chunks[c].begin = chunks[c - 1].stop;
        set_bases(c);
        parse_obj_chunk(text, chunks[c]);
    }
    // Negative numbers count back from the elements before them: a chunk that has some, and
    // was told wrong counts for the chunks before it (a line that did not read as its first
    // letters said), is parsed again with the right ones.
    std::vector<std::size_t> again;
    for (std::size_t c = 1; c < chunks.size(); ++c)
        if (!set_bases(c) && chunks[c].counts_back) again.push_back(c);
    run_tasks(int(again.size()), hw,
              [&](int i) { parse_obj_chunk(text, chunks[again[std::size_t(i)]]); });

    join_list(m.vertices, chunks, &Obj_chunk::vertices);
    join_list(m.tex_coords, chunks, &Obj_chunk::tex_coords);
    join_list(m.normals, chunks, &Obj_chunk::normals);
    join_list(m.faces, chunks, &Obj_chunk::faces);

    // Nothing is said about a file that changed: it is only reported.
    if (contents.changed()) return false;
    // What depends on the statements before it, in file order.
    int statement_base = 0;
    std::size_t face_base = 0;
    for (Obj_chunk& c : chunks) {
        for (const Obj_chunk_event& e : c.events) {
            const int nb_faces = int(face_base + e.nb_faces);
            switch (e.kind) {
            case Obj_chunk_event::DEG:
                std::cerr << "[ERROR] Unable to handle deg yet. Sorry! QZ.\n";
                break;
            case Obj_chunk_event::CSTYPE:
                std::cerr << "[ERROR] Unable to handle cstype yet. Sorry! QZ.\n";
                break;
            case Obj_chunk_event::FREE_FORM:
                std::cerr << "[ERROR] Unable to handle " << Text_cursor(e.at, text_end).word()
                          << " outside of cstype/end pair\n"
                          << "[ERROR] Unable to handle cstype yet. Sorry! QZ.\n";
                break;
            case Obj_chunk_event::FIELD:
                std::cerr << "WARNING line " << statement_base + e.statement << ": the field '"
                          << warning_echo(Text_cursor(e.at, text_end).rest_of_line())
                          << "' could not be read in file " << _file_path << "\n";
                break;
            case Obj_chunk_event::GROUP:
                start_group(std::string(Text_cursor(e.at, text_end).word()), nb_faces);
                break;
            case Obj_chunk_event::USE_MATERIAL:
                use_material(e.at ? std::string(Text_cursor(e.at, text_end).word()) : "default",
                             nb_faces);
                break;
            case Obj_chunk_event::MATERIAL_LIB:
                read_material_lib(e.at ? std::string(Text_cursor(e.at, text_end).word())
                                       : "default");
                break;
            }
        }
        statement_base += c.nb_statements;
        face_base += c.faces.size;
        d.params.insert(d.params.end(), c.params.begin(), c.params.end());
        d.points.insert(d.points.end(), c.points.begin(), c.points.end());
        d.lines.insert(d.lines.end(), std::make_move_iterator(c.lines.begin()),
                       std::make_move_iterator(c.lines.end()));
    }

    if (!m.groups.empty()) {
        m.groups.back().end_face = int(m.faces.size());
        close_material_range(int(m.faces.size()));
    }
    // The names were read from the text once more.
    return !contents.changed();
}

void Obj_file::close_material_range(int nb_faces)
{
    Wavefront_mesh& m = *_mesh;
    if (!m.groups.empty() && !m.groups.back().assigned_mats.empty())
        m.groups.back().assigned_mats.back().end_face = nb_faces;
}

void Obj_file::start_group(const std::string& name, int nb_faces)
{
    Wavefront_mesh& m = *_mesh;
    if (!m.groups.empty()) {
        m.groups.back().end_face = nb_faces;
        close_material_range(nb_faces);
    }
    In::Group g;
    g.start_face = nb_faces;
    g.name = name;
    m.groups.push_back(g);
}

void Obj_file::use_material(const std::string& name, int nb_faces)
{
    Wavefront_mesh& m = *_mesh;
    // The materials appended since the last usemtl join the index; a name
    // already there keeps its first material.
    if (_nb_named > m.materials.size()) {
        _first_material.clear();
        _nb_named = 0;
    }
    for (; _nb_named < m.materials.size(); ++_nb_named)
        _first_material.emplace(m.materials[_nb_named].name, int(_nb_named));
    auto found = _first_material.find(name);
    if (found == _first_material.end()) return;
    const int idx = found->second;
    if (m.groups.empty()) m.groups.push_back(In::Group());
    close_material_range(nb_faces);
    In::Material_group range;
    range.mat_idx = idx;
    range.start_face = nb_faces;
    m.groups.back().assigned_mats.push_back(range);
}

void Obj_file::read_material_lib(const std::string& name)
{
    // An absolute library path is used as it is.
    const std::string lib = name[0] == '/' ? name : _path + name;
    // A library is read once per import, however it is spelt: a second reading
    // would only append copies that no usemtl can reach (the first material of
    // a name wins), and a file naming one library many times would multiply
    // the material list by that number.
    Input_file file(lib);
    if (file.is_open() && _libraries_read.count(file.id())) return;
    if (!load_mtl(file, lib.c_str())) {
        std::cerr << "[WARNING] Unable to load material file: " << lib << "\n";
        return;
    }
    _libraries_read.insert(file.id());
}

void Obj_file::get_mesh(Abs_mesh& out) const
{
    const Wavefront_mesh& m = *_mesh;
    out._mesh_path = _path;
    out._vertices = m.vertices;
    out._normals = m.normals;
    out._tex_coords = m.tex_coords;
    out._triangles = m.faces;
    copy_groups_and_materials(out);
}

void Obj_file::copy_groups_and_materials(Abs_mesh& out) const
{
    const Wavefront_mesh& m = *_mesh;
    out._materials.clear();
    for (const In::Material& s : m.materials) {
        Material d;
        copy_material_fields(s, d);
        out._materials.push_back(d);
    }
    out._groups.clear();
    for (const In::Group& s : m.groups) {
        Group g;
        g.start_face = s.start_face;
        g.end_face = s.end_face;
        g.name = s.name;
        for (const In::Material_group& r : s.assigned_mats)
            g.assigned_mats.push_back({r.mat_idx, r.start_face, r.end_face});
        out._groups.push_back(g);
    }
}

} // namespace Loader
