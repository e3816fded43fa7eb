#include "parsers/off_parser.hpp"

#include "parsers/text_cursor.hpp"
#include "utils/prefault_pages.hpp"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace Loader {
namespace Off_parser {

namespace {

/// Least number of bytes that 'numbers' white-space separated numbers take.
std::uint64_t min_bytes(std::uint64_t numbers)
{
    return numbers ? 2 * numbers - 1 : 0;
}

} // namespace

void cut_polygon(const int* b, int n, std::vector<Tri_face>& tris)
{
    auto add = [&](int i0, int i1, int i2) {
        Tri_face t;
        t.v[0] = b[i0], t.v[1] = b[i1], t.v[2] = b[i2];
        tris.push_back(t);
    };
    for (int j = 0; 2 * j < n - 2; ++j) {
        add(j, j + 1, n - 1 - j);
        if (2 * j < n - 3) add(n - 2 - j, n - 1 - j, j + 1);
    }
}

EStatus::Status_t parse(std::string_view text, Content& out, std::string& why)
{
    out = Content();
    Text_cursor in(text);
    if (in.word() != "OFF") return EStatus::NOT_OFF;

    // Any read that fails from here on leaves nothing: a partial mesh would be
    // reported as a success.
    auto fail = [&](const char* what) {
        why = what;
        out = Content();
        return EStatus::MALFORMED;
    };

    int nb_verts = 0, nb_faces = 0, nb_edges = 0;
    if (!in.next_int(nb_verts) || !in.next_int(nb_faces) || !in.next_int(nb_edges))
        return fail("unreadable counts");
    // Refuse counts the file can't hold before reserving anything for them.
    if (nb_verts < 0 || nb_faces < 0 ||
        min_bytes(3 * std::uint64_t(nb_verts) + std::uint64_t(nb_faces)) > in.remaining())
        return fail("vertex or face count beyond the file's size");

    out.vertices.resize(std::size_t(nb_verts));
    for (Vertex& v : out.vertices)
        if (!in.next_float(v.x) || !in.next_float(v.y) || !in.next_float(v.z))
            return fail("truncated or malformed vertex list");

    // A triangle takes at least 7 bytes, a quadrilateral 9.
    out.tris.reserve(std::min(std::size_t(nb_faces), in.remaining() / 7 + 1));
    out.quads.reserve(std::min(std::size_t(nb_faces), in.remaining() / 9 + 1));
    // The parser would fault the fresh triangle list in page by page; asked for at once, its
    // pages come several times faster.
    Parallel::prefault(out.tris.data(), out.tris.capacity() * sizeof(Tri_face));
    std::vector<int> b;
    b.reserve(8);
    for (int f = 0; f < nb_faces; ++f) {
        int n = 0;
        if (!in.next_int(n)) return fail("truncated or malformed face list");
        if (n < 0 || min_bytes(std::uint64_t(n)) > in.remaining())
            return fail("face corner count beyond the file's size");
        b.resize(std::size_t(n));
        for (int& idx : b)
            if (!in.next_int(idx)) return fail("truncated or malformed face list");
        if (n == 3) {
            Tri_face t;
            t.v[0] = b[0], t.v[1] = b[1], t.v[2] = b[2];
            out.tris.push_back(t);
        } else if (n == 4) {
            Quad_face q;
            for (int k = 0; k < 4; ++k)
                q.v[k] = b[std::size_t(k)];
            out.quads.push_back(q);
        } else if (n > 4) {
            out.large_faces.push_back({n, out.tris.size()});
            cut_polygon(b.data(), n, out.tris);
        }
        // Fewer than three corners: the indices are read and no face is added.
    }
    return EStatus::OK;
}

} // namespace Off_parser
} // namespace Loader
