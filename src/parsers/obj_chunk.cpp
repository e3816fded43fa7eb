#include "parsers/obj_chunk.hpp"

#include "parsers/obj_file.hpp"
#include "parsers/text_cursor.hpp"

#include <cstring>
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

class Chunk_parser
{
public:
    Chunk_parser(std::string_view text, Obj_chunk& chunk)
        : _c(chunk), _in(chunk.begin, text.data() + text.size())
    {
    }

    void run();

private:
    void event(Obj_chunk_event::Kind kind, const char* at)
    {
        _c.events.push_back({kind, _statement, _c.faces.size, at});
    }
    /// The statement whose keyword is 'keyword' could not be read; it ends with its line.
    void warn_field(std::string_view keyword) { event(Obj_chunk_event::FIELD, keyword.data()); }
    int resolve_counting(int k, int base, std::size_t local)
    {
        _c.counts_back |= k < 0;
        return resolve(k, int(std::size_t(base) + local));
    }

    void read_face();
    void read_group();
    void read_use_material();
    void read_material_lib();
    void read_points();
    void read_line();

    Obj_chunk& _c;
    Text_cursor _in;
    int _statement = 0;
};

void Chunk_parser::run()
{
    _c.vertices.clear();
    _c.tex_coords.clear();
    _c.normals.clear();
    _c.faces.clear();
    _c.counts_back = false;
    _c.params.clear();
    _c.points.clear();
    _c.lines.clear();
    _c.events.clear();

    _in.skip_spaces();
    _c.first = _in.pos();
    while (true) {
        _in.skip_spaces();
        if (_in.pos() >= _c.end || _in.at_end()) break;
        const std::string_view word = _in.word();
        ++_statement;
        const char* after_keyword = _in.pos();
        // A statement whose numbers can't all be read is skipped as a whole.
        auto skip_bad_statement = [&]() {
            _in.set_pos(after_keyword);
            _in.rest_of_line();
            warn_field(word);
        };

        if (word[0] == '#') {
            _in.rest_of_line();
        } else if (word == "v") {
            In::Vert v;
            if (_in.float_on_line(v.x) && _in.float_on_line(v.y) && _in.float_on_line(v.z))
                _c.vertices.push_back(v);
            else
                skip_bad_statement();
        } else if (word == "f" || word == "fo") {
            read_face();
        } else if (word == "vt") {
            In::Tex_coord t;
            if (_in.float_on_line(t.u) && _in.float_on_line(t.v))
                _c.tex_coords.push_back(t);
            else
                skip_bad_statement();
        } else if (word == "vn") {
            In::Normal n;
            if (_in.float_on_line(n.x) && _in.float_on_line(n.y) && _in.float_on_line(n.z))
                _c.normals.push_back(n);
            else
                skip_bad_statement();
        } else if (word == "deg") {
            event(Obj_chunk_event::DEG, nullptr);
        } else if (word == "cstype") {
            event(Obj_chunk_event::CSTYPE, nullptr);
        } else if (word == "bzp") {
            In::Bezier_patch patch;
            patch.set_LOD(10);
            std::string chunk = Obj_file::read_chunk(_in);
            Text_cursor args(chunk);
            for (int i = 0; i < 16 && args.next_int(patch.ctrl_pts[i]); ++i) {
            }
            for (int& c : patch.ctrl_pts)
                c -= 1;
            // Patches are not kept: nothing draws them.
        } else if (word == "g") {
            read_group();
        } else if (word == "p") {
            read_points();
        } else if (word == "l") {
            read_line();
        } else if (word == "vp") {
            Text_cursor args(_in.rest_of_line());
            In::Vertex_param vp;
            if (args.next_float(vp.u) && args.next_float(vp.v)) {
                args.skip_spaces();
                if (!args.at_end() && !args.next_float(vp.w)) vp.w = 0.f;
                _c.params.push_back(vp);
            } else {
                warn_field(word);
            }
        } else if (word == "mtllib") {
            read_material_lib();
        } else if (word == "usemtl") {
            read_use_material();
        } else if (is_free_form(word)) {
            event(Obj_chunk_event::FREE_FORM, word.data());
            Obj_file::read_chunk(_in);
        } else {
            _in.rest_of_line();
            warn_field(word);
        }
    }
    _c.stop = _in.pos();
    _c.nb_statements = _statement;
}

void Chunk_parser::read_face()
{
    // The fan (c0, c(i-1), c(i)) is emitted as the corners come.
    In::Face f;
    int nb_corners = 0;
    const char* p = _in.pos();
    const char* const end = _in.end();
    while (next_token(p, end, false)) {
        int v, t, n;
        p = parse_corner(p, end, v, t, n);
        const int slot = nb_corners < 2 ? nb_corners : 2;
        f.v[slot] = resolve_counting(v, _c.v_base, _c.vertices.size);
        f.n[slot] = resolve_counting(n, _c.vn_base, _c.normals.size);
        f.t[slot] = resolve_counting(t, _c.vt_base, _c.tex_coords.size);
        if (++nb_corners >= 3) {
            _c.faces.push_back(f);
            f.v[1] = f.v[2];
            f.n[1] = f.n[2];
            f.t[1] = f.t[2];
        }
    }
    _in.set_pos(p);
}

void Chunk_parser::read_group()
{
    // The name stands on the statement's own line; a bare "g" is the default group, which
    // changes nothing.
    const std::string_view name = _in.word_on_line();
    if (name.empty() || name == "default") return;
    event(Obj_chunk_event::GROUP, name.data());
}

void Chunk_parser::read_use_material()
{
    const std::string_view name = _in.word_on_line();
    event(Obj_chunk_event::USE_MATERIAL, name.empty() ? nullptr : name.data());
}

void Chunk_parser::read_material_lib()
{
    // Every name on the statement's own line is a library.
    std::string_view word = _in.word_on_line();
    if (word.empty()) {
        event(Obj_chunk_event::MATERIAL_LIB, nullptr);
        return;
    }
    do {
        event(Obj_chunk_event::MATERIAL_LIB, word.data());
        word = _in.word_on_line();
    } while (!word.empty());
}

void Chunk_parser::read_points()
{
    const char* p = _in.pos();
    const char* const end = _in.end();
    while (next_token(p, end, true)) {
        const char* tok = p;
        p = token_end(p, end);
        int k = 0;
        const char* q = tok;
        parse_int(q, p, k);
        _c.points.push_back(unsigned(resolve_counting(k, _c.v_base, _c.vertices.size)));
    }
    _in.set_pos(p);
}

void Chunk_parser::read_line()
{
    In::Line line;
    const char* p = _in.pos();
    const char* const end = _in.end();
    while (next_token(p, end, true)) {
        const char* tok = p;
        p = token_end(p, end);
        int v = 0, t = 0;
        const char* q = tok;
        bool with_tex = std::memchr(tok, '/', std::size_t(p - tok)) != nullptr;
        if (parse_int(q, p, v) && with_tex && q < p && *q == '/') {
            ++q;
            parse_int(q, p, t);
        }
        line.v_idx.push_back(unsigned(resolve_counting(v, _c.v_base, _c.vertices.size)));
        if (with_tex)
            line.t_idx.push_back(unsigned(resolve_counting(t, _c.vt_base, _c.tex_coords.size)));
    }
    _in.set_pos(p);
    _c.lines.push_back(std::move(line));
}

} // namespace

void parse_obj_chunk(std::string_view text, Obj_chunk& chunk)
{
    Chunk_parser(text, chunk).run();
}

} // namespace Loader
