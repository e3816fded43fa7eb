#include "parsers/obj_file.hpp"

#include "parsers/abs_mesh.hpp"
#include "parsers/file_contents.hpp"
#include "parsers/input_file.hpp"
#include "parsers/material_fields.hpp"
#include "parsers/prefault_thread.hpp"
#include "parsers/text_cursor.hpp"
#include "parsers/warning_echo.hpp"
#include "utils/parallel_ranges.hpp"

#include <cstring>
#include <iostream>
#include <limits>

namespace Loader {

namespace {

/// Blanks between the tokens of a face, point or line statement. A carriage
/// return counts as one, so CRLF files read like LF files.
bool is_token_blank(char c)
{
    return c == ' ' || c == '\t' || c == '\r';
}

/// What a negative number that counts back past the first element resolves to: outside every
/// list, and unlike -1 not "none", so that the import check drops its face.
const int g_before_first = std::numeric_limits<int>::min();

/// File number k (1-based, or negative counting back from the latest of
/// 'count' elements) as a 0-based index; 0 (not given) becomes -1 (none).
int resolve(int k, int count)
{
    if (k >= 0) return k - 1;
    return count + k >= 0 ? count + k : g_before_first;
}

/// End of the token that starts at or before 'p'.
inline const char* token_end(const char* p, const char* end)
{
    while (p < end && !is_token_blank(*p) && *p != '\n')
        ++p;
    return p;
}

/// One corner token starting at 'tok', in the forms v, v//n, v/t/ and v/t/n
/// (also v/t), read as sscanf reads the token with "%d", "%d//%d", "%d/%d/" and
/// "%d/%d/%d" (the form chosen by the token's first and last '/'): reading stops
/// at the first mismatch and the numbers not read stay 0. Returns the token's end.
/// Numbers are read straight from the text, so the token is scanned once.
inline const char* parse_corner(const char* tok, const char* end, int& v, int& t, int& n)
{
    v = t = n = 0;
    const char* p = tok;
    // Every form continues with '/' after the vertex, so anything else ends the
    // corner; a '/' here is the token's first.
    if (!parse_int(p, end, v) || p >= end || *p != '/') return token_end(p, end);
    ++p;
    if (p < end && *p == '/') {
        ++p;
        parse_int(p, end, n);
        return token_end(p, end);
    }
    if (!parse_int(p, end, t) || p >= end || *p != '/') return token_end(p, end);
    // "%d/%d/" (the token ends with '/') stops here, "%d/%d/%d" reads the normal.
    ++p;
    int normal = 0;
    const bool read = parse_int(p, end, normal);
    const char* e = token_end(p, end);
    if (read && e[-1] != '/') n = normal;
    return e;
}

/// Start of the next token of a face, point or line statement, or false when
/// the statement ends (its line end is consumed). With 'continuation', a
/// backslash that starts a token skips the rest of its line and the statement
/// goes on.
inline bool next_token(const char*& p, const char* end, bool continuation)
{
    while (true) {
        while (p < end && is_token_blank(*p))
            ++p;
        if (p >= end) return false;
        if (*p == '\n') {
            ++p;
            return false;
        }
        if (continuation && *p == '\\') {
            while (p < end && *p != '\n')
                ++p;
            if (p < end) ++p;
            continue;
        }
        return true;
    }
}

const char* const g_free_form_keywords[] = {"end",  "parm", "stech", "ctech", "curv", "curv2",
                                            "surf", "bmat", "res",   "sp",    "trim", "hole"};

bool is_free_form(std::string_view word)
{
    for (const char* k : g_free_form_keywords)
        if (word == k) return true;
    return false;
}

} // namespace

void Obj_file::reserve_lists(std::string_view text)
{
    // Counting the lines by their first letters is far cheaper than growing the
    // lists of a large file step by step. Ranges of the text are counted side by side, each
    // the lines that start in it.
    struct Counts
    {
        std::size_t v = 0, vt = 0, vn = 0, f = 0;
    };
    const long long size = static_cast<long long>(text.size());
    const int nb = Parallel::nb_ranges(size, 0, 1 << 22);
    std::vector<Counts> counts(static_cast<std::size_t>(nb));
    Parallel::run_ranges(size, nb, [&](int r, long long begin, long long range_end) {
        const char* const end = text.data() + size;
        const char* p = text.data() + begin;
        if (begin > 0 && p[-1] != '\n') {
            const void* nl = std::memchr(p, '\n', std::size_t(end - p));
            p = nl ? static_cast<const char*>(nl) + 1 : end;
        }
        Counts& c = counts[std::size_t(r)];
        while (p < text.data() + range_end) {
            if (*p == 'v' && p + 1 < end) {
                const char k = p[1];
                c.v += k == ' ' || k == '\t';
                c.vt += k == 't';
                c.vn += k == 'n';
            } else if (*p == 'f') {
                ++c.f;
            }
            const void* nl = std::memchr(p, '\n', std::size_t(end - p));
            if (!nl) break;
            p = static_cast<const char*>(nl) + 1;
        }
    });
    Counts all;
    for (const Counts& c : counts) {
        all.v += c.v;
        all.vt += c.vt;
        all.vn += c.vn;
        all.f += c.f;
    }
    _mesh->vertices.reserve(all.v);
    _mesh->tex_coords.reserve(all.vt);
    _mesh->normals.reserve(all.vn);
    _mesh->faces.reserve(all.f);
}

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

int Obj_file::fill_scene(Scene_tree& tree, int kinds)
{
    Abs_mesh mesh;
    if (_mesh) get_mesh(mesh);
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

void Obj_file::warn_field(int statement, std::string_view keyword, std::string_view rest) const
{
    std::cerr << "WARNING line " << statement << ": the field '"
              << warning_echo(std::string(keyword) + std::string(rest))
              << "' could not be read in file " << _file_path << "\n";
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
    const std::string_view text = contents.text();

    Wavefront_mesh& m = *_mesh;
    Wavefront_data& d = *_data;
    reserve_lists(text);
    const Prefault_thread prefault(
        {{m.vertices.data(), m.vertices.capacity() * sizeof(In::Vert)},
         {m.faces.data(), m.faces.capacity() * sizeof(In::Face)},
         {m.tex_coords.data(), m.tex_coords.capacity() * sizeof(In::Tex_coord)},
         {m.normals.data(), m.normals.capacity() * sizeof(In::Normal)}});
    Text_cursor in(text);
    int statement = 0;
    while (true) {
        const std::string_view word = in.word();
        if (word.empty()) break; // end of file
        ++statement;
        const char* after_keyword = in.pos();
        // A statement whose numbers can't all be read is skipped as a whole.
        auto skip_bad_statement = [&]() {
            in.set_pos(after_keyword);
            warn_field(statement, word, in.rest_of_line());
        };

        if (word[0] == '#') {
            in.rest_of_line();
        } else if (word == "v") {
            In::Vert v;
            if (in.float_on_line(v.x) && in.float_on_line(v.y) && in.float_on_line(v.z))
                m.vertices.push_back(v);
            else
                skip_bad_statement();
        } else if (word == "f" || word == "fo") {
            read_face(in);
        } else if (word == "vt") {
            In::Tex_coord t;
            if (in.float_on_line(t.u) && in.float_on_line(t.v))
                m.tex_coords.push_back(t);
            else
                skip_bad_statement();
        } else if (word == "vn") {
            In::Normal n;
            if (in.float_on_line(n.x) && in.float_on_line(n.y) && in.float_on_line(n.z))
                m.normals.push_back(n);
            else
                skip_bad_statement();
        } else if (word == "deg") {
            std::cerr << "[ERROR] Unable to handle deg yet. Sorry! QZ.\n";
        } else if (word == "cstype") {
            std::cerr << "[ERROR] Unable to handle cstype yet. Sorry! QZ.\n";
        } else if (word == "bzp") {
            In::Bezier_patch patch;
            patch.set_LOD(10);
            std::string chunk = read_chunk(in);
            Text_cursor args(chunk);
            for (int i = 0; i < 16 && args.next_int(patch.ctrl_pts[i]); ++i) {
            }
            for (int& c : patch.ctrl_pts)
                c -= 1;
            // Patches are not kept: nothing draws them.
        } else if (word == "g") {
            read_group(in);
        } else if (word == "p") {
            read_points(in);
        } else if (word == "l") {
            read_line(in);
        } else if (word == "vp") {
            std::string rest = eat_line(in);
            Text_cursor args(rest);
            In::Vertex_param vp;
            if (args.next_float(vp.u) && args.next_float(vp.v)) {
                args.skip_spaces();
                if (!args.at_end() && !args.next_float(vp.w)) vp.w = 0.f;
                d.params.push_back(vp);
            } else {
                warn_field(statement, word, rest);
            }
        } else if (word == "mtllib") {
            read_material_lib(in);
        } else if (word == "usemtl") {
            read_use_material(in);
        } else if (is_free_form(word)) {
            std::cerr << "[ERROR] Unable to handle " << word << " outside of cstype/end pair\n"
                      << "[ERROR] Unable to handle cstype yet. Sorry! QZ.\n";
            read_chunk(in);
        } else {
            warn_field(statement, word, in.rest_of_line());
        }
    }

    if (!m.groups.empty()) {
        m.groups.back().end_face = int(m.faces.size());
        close_material_range();
    }
    return true;
}

void Obj_file::read_face(Text_cursor& in)
{
    Wavefront_mesh& m = *_mesh;
    const int nb_v = int(m.vertices.size());
    const int nb_t = int(m.tex_coords.size());
    const int nb_n = int(m.normals.size());
    // The fan (c0, c(i-1), c(i)) is emitted as the corners come.
    In::Face f;
    int nb_corners = 0;
    const char* p = in.pos();
    while (next_token(p, in.end(), false)) {
        int v, t, n;
        p = parse_corner(p, in.end(), v, t, n);
        const int slot = nb_corners < 2 ? nb_corners : 2;
        f.v[slot] = resolve(v, nb_v);
        f.n[slot] = resolve(n, nb_n);
        f.t[slot] = resolve(t, nb_t);
        if (++nb_corners >= 3) {
            m.faces.push_back(f);
            f.v[1] = f.v[2];
            f.n[1] = f.n[2];
            f.t[1] = f.t[2];
        }
    }
    in.set_pos(p);
}

void Obj_file::close_material_range()
{
    Wavefront_mesh& m = *_mesh;
    if (!m.groups.empty() && !m.groups.back().assigned_mats.empty())
        m.groups.back().assigned_mats.back().end_face = int(m.faces.size());
}

void Obj_file::read_group(Text_cursor& in)
{
    // The name stands on the statement's own line; a bare "g" is the default group.
    std::string_view word = in.word_on_line();
    std::string name = word.empty() ? std::string("default") : std::string(word);
    if (name == "default") return;
    Wavefront_mesh& m = *_mesh;
    const int nb_faces = int(m.faces.size());
    if (!m.groups.empty()) {
        m.groups.back().end_face = nb_faces;
        close_material_range();
    }
    In::Group g;
    g.start_face = nb_faces;
    g.name = name;
    m.groups.push_back(g);
}

void Obj_file::read_use_material(Text_cursor& in)
{
    std::string_view word = in.word_on_line();
    std::string name = word.empty() ? std::string("default") : std::string(word);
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
    close_material_range();
    In::Material_group range;
    range.mat_idx = idx;
    range.start_face = int(m.faces.size());
    m.groups.back().assigned_mats.push_back(range);
}

void Obj_file::read_material_lib(Text_cursor& in)
{
    auto load = [this](std::string_view name) {
        // An absolute library path is used as it is.
        std::string lib = name[0] == '/' ? std::string(name) : _path + std::string(name);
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
    };
    // Every name on the statement's own line is a library.
    std::string_view word = in.word_on_line();
    if (word.empty()) {
        load("default");
        return;
    }
    do {
        load(word);
        word = in.word_on_line();
    } while (!word.empty());
}

void Obj_file::read_points(Text_cursor& in)
{
    const int nb_v = int(_mesh->vertices.size());
    const char* p = in.pos();
    while (next_token(p, in.end(), true)) {
        const char* tok = p;
        p = token_end(p, in.end());
        int k = 0;
        const char* q = tok;
        parse_int(q, p, k);
        _data->points.push_back(unsigned(resolve(k, nb_v)));
    }
    in.set_pos(p);
}

void Obj_file::read_line(Text_cursor& in)
{
    const int nb_v = int(_mesh->vertices.size());
    const int nb_t = int(_mesh->tex_coords.size());
    In::Line line;
    const char* p = in.pos();
    while (next_token(p, in.end(), true)) {
        const char* tok = p;
        p = token_end(p, in.end());
        int v = 0, t = 0;
        const char* q = tok;
        bool with_tex = std::memchr(tok, '/', std::size_t(p - tok)) != nullptr;
        if (parse_int(q, p, v) && with_tex && q < p && *q == '/') {
            ++q;
            parse_int(q, p, t);
        }
        line.v_idx.push_back(unsigned(resolve(v, nb_v)));
        if (with_tex) line.t_idx.push_back(unsigned(resolve(t, nb_t)));
    }
    in.set_pos(p);
    _data->lines.push_back(line);
}

void Obj_file::get_mesh(Abs_mesh& out) const
{
    const Wavefront_mesh& m = *_mesh;
    out._mesh_path = _path;
    out._vertices.resize(m.vertices.size());
    for (std::size_t i = 0; i < m.vertices.size(); ++i)
        out._vertices[i] = {m.vertices[i].x, m.vertices[i].y, m.vertices[i].z};
    out._normals.resize(m.normals.size());
    for (std::size_t i = 0; i < m.normals.size(); ++i)
        out._normals[i] = {m.normals[i].x, m.normals[i].y, m.normals[i].z};
    out._tex_coords.resize(m.tex_coords.size());
    for (std::size_t i = 0; i < m.tex_coords.size(); ++i)
        out._tex_coords[i] = {m.tex_coords[i].u, m.tex_coords[i].v};
    out._triangles.resize(m.faces.size());
    for (std::size_t i = 0; i < m.faces.size(); ++i) {
        const In::Face& f = m.faces[i];
        Tri_face& o = out._triangles[i];
        for (int k = 0; k < 3; ++k) {
            o.v[k] = f.v[k];
            o.n[k] = f.n[k];
            o.t[k] = f.t[k];
        }
    }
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
