/*
 * Decides whether an imported mesh can be built, and repairs it in place where possible.
 * is_buildable only looks, testing faces in parallel; check_import drops bad faces, renumbers the
 * group ranges to match, and regroups only if the ranges then fail to cover each triangle once.
 * Both test the counts first, because the later casts of the triangle count to int rely on them.
 * They share the same face and group tests, so a mesh that check_import accepts also satisfies
 * is_buildable.
 */
#include "parsers/import_check.hpp"

#include "utils/parallel_ranges.hpp"

#include <algorithm>
#include <iostream>
#include <vector>

namespace Loader {

namespace {

bool counts_fit(std::size_t nb_vert, std::size_t nb_tri)
{
    // Each count alone first, so that the sum can't wrap around.
    const unsigned long long limit = k_max_vertices_and_corners;
    // The limit is 536870911, so at most 178956970 triangles get as far as the multiplication.
    return nb_vert <= limit && nb_tri <= limit / 3 && nb_vert + 3 * nb_tri <= limit;
}

bool in_range(int i, size_t size)
{
    return i >= 0 && static_cast<size_t>(i) < size;
}

bool optional_in_range(int i, size_t size)
{
    // -1 passes even when the array is empty; other negative values fail.
    return i == -1 || in_range(i, size);
}

bool is_valid_face(const Abs_mesh& m, const Tri_face& f)
{
    for (int k = 0; k < 3; ++k) {
        if (!in_range(f.v[k], m._vertices.size())) return false;
        if (!optional_in_range(f.n[k], m._normals.size())) return false;
        if (!optional_in_range(f.t[k], m._tex_coords.size())) return false;
    }
    // Only indices are compared: two different vertices at the same position pass.
    return f.v[0] != f.v[1] && f.v[1] != f.v[2] && f.v[0] != f.v[2];
}

bool is_valid_range(int start, int end, int nb_tri)
{
    // An empty range (start equal to end) is valid and covers nothing.
    return 0 <= start && start <= end && end <= nb_tri;
}

/// The groups as the build reads them: every triangle covered exactly once by
/// a range (a group without ranges being one range) naming a known material.
bool groups_cover_exactly_once(const Abs_mesh& m)
{
    const int nb_tri = static_cast<int>(m._triangles.size());
    std::vector<char> covered(m._triangles.size(), 0);
    auto cover = [&](int start, int end) {
        // Must come before the loop, which indexes covered without a check of its own.
        if (!is_valid_range(start, end, nb_tri)) return false;
        for (int t = start; t < end; ++t) {
            if (covered[t]) return false;
            covered[t] = 1;
        }
        return true;
    };
    for (const Group& g : m._groups) {
        if (g.assigned_mats.empty()) {
            if (!cover(g.start_face, g.end_face)) return false;
            continue;
        }
        // Once a group has ranges, its own start_face and end_face are ignored here; a triangle
        // that only they include stays uncovered and fails the final test.
        for (const Material_group& r : g.assigned_mats) {
            if (!in_range(r.mat_idx, m._materials.size())) return false;
            if (!cover(r.start_face, r.end_face)) return false;
        }
    }
    return std::all_of(covered.begin(), covered.end(), [](char c) { return c != 0; });
}

int clamp_face(int f, int nb_tri)
{
    return std::min(std::max(f, 0), nb_tri);
}

/// Rebuilds the groups from a per-triangle owner (first claim wins); every
/// triangle nobody claims, or whose material is unknown, gets the default
/// material (a group without ranges).
void rebuild_groups(Abs_mesh& m)
{
    const int nb_tri = static_cast<int>(m._triangles.size());
    const int none = -1;
    std::vector<int> owner_grp(m._triangles.size(), none);
    std::vector<int> owner_mat(m._triangles.size(), none); // none = default material

    std::vector<char> claimed(m._triangles.size(), 0);
    auto claim = [&](int start, int end, int grp, int mat) {
        // Clamping keeps the indexing in bounds; a reversed range simply claims nothing.
        start = clamp_face(start, nb_tri);
        end = clamp_face(end, nb_tri);
        for (int t = start; t < end; ++t) {
            if (claimed[t]) continue;
            claimed[t] = 1;
            owner_grp[t] = grp;
            owner_mat[t] = mat;
        }
    };
    for (int g = 0; g < static_cast<int>(m._groups.size()); ++g) {
        const Group& grp = m._groups[g];
        for (const Material_group& r : grp.assigned_mats) {
            // An unknown material still claims its triangles, as default, so a later range can't
            // give them another one.
            const int mat = in_range(r.mat_idx, m._materials.size()) ? r.mat_idx : none;
            claim(r.start_face, r.end_face, g, mat);
        }
        // The part of a group that its ranges leave out gets the default material.
        claim(grp.start_face, grp.end_face, g, none);
    }

    // Each run of triangles with the same group and material becomes its own group. A group over
    // 0..10 with material 1 on 2..5 turns into three groups of the same name: 0..2 default, 2..5
    // with material 1, 5..10 default.
    std::vector<Group> groups;
    int t = 0;
    while (t < nb_tri) {
        int end = t + 1;
        while (end < nb_tri && owner_grp[end] == owner_grp[t] && owner_mat[end] == owner_mat[t])
            ++end;
        Group run;
        run.start_face = t;
        run.end_face = end;
        run.name = owner_grp[t] == none ? std::string("default") : m._groups[owner_grp[t]].name;
        if (owner_mat[t] != none) run.assigned_mats.push_back({owner_mat[t], t, end});
        groups.push_back(run);
        t = end;
    }
    // Swapped only now, because the loop above still reads names from the old groups.
    m._groups.swap(groups);
}

} // namespace

bool fits_index_type(std::size_t nb_vert, std::size_t nb_tri)
{
    if (counts_fit(nb_vert, nb_tri)) return true;
    const unsigned long long limit = k_max_vertices_and_corners;
    std::cerr << "WARNING: the imported mesh is too large to build (" << nb_vert << " vertices, "
              << nb_tri << " triangles; vertices and triangle corners together at most " << limit
              << "); nothing is built\n";
    return false;
}

bool is_buildable(const Abs_mesh& m)
{
    if (m._vertices.empty() || !counts_fit(m._vertices.size(), m._triangles.size())) return false;
    // Ranges of faces side by side: a large import has millions.
    const int nb_tri = static_cast<int>(m._triangles.size());
    const int nb = Parallel::nb_ranges(nb_tri, 0);
    // One char per range, so each range writes only its own element; the packed bits of a
    // vector<bool> would be shared between threads.
    std::vector<char> valid(static_cast<std::size_t>(nb), 1);
    Parallel::run_ranges(nb_tri, nb, [&](int r, int begin, int end) {
        for (int t = begin; t < end; ++t)
            if (!is_valid_face(m, m._triangles[std::size_t(t)])) {
                // Ends this range only; the others run on to their own end or first bad face.
                valid[std::size_t(r)] = 0;
                return;
            }
    });
    if (std::find(valid.begin(), valid.end(), 0) != valid.end()) return false;
    return m._groups.empty() || groups_cover_exactly_once(m);
}

bool check_import(Abs_mesh& m)
{
    if (!fits_index_type(m._vertices.size(), m._triangles.size())) return false;
    if (m._vertices.empty() || m._triangles.empty()) {
        std::cerr << "WARNING: the imported mesh has no "
                  << (m._vertices.empty() ? "vertices" : "faces") << "; nothing is built\n";
        return false;
    }

    // Drop unusable faces; new_pos[k] is the number of kept faces before old face k.
    const int old_nb_tri = static_cast<int>(m._triangles.size());
    // The extra last entry lets an end equal to the face count be mapped. With 5 faces and face 2
    // bad, new_pos is 0 1 2 2 3 4, so the range 2..5 becomes 2..4.
    std::vector<int> new_pos(m._triangles.size() + 1, 0);
    int kept = 0;
    for (int i = 0; i < old_nb_tri; ++i) {
        new_pos[i] = kept;
        // Compacting in place works because kept never exceeds i: a face is only written to a slot
        // already read.
        if (is_valid_face(m, m._triangles[i])) m._triangles[kept++] = m._triangles[i];
    }
    new_pos[old_nb_tri] = kept;
    const int dropped = old_nb_tri - kept;
    // With nothing dropped the ranges stay as imported, even those out of bounds, which the
    // coverage test below catches.
    if (dropped > 0) {
        m._triangles.resize(kept);
        auto remap = [&](int& start, int& end) {
            start = new_pos[clamp_face(start, old_nb_tri)];
            end = new_pos[clamp_face(end, old_nb_tri)];
        };
        for (Group& g : m._groups) {
            remap(g.start_face, g.end_face);
            for (Material_group& r : g.assigned_mats)
                remap(r.start_face, r.end_face);
        }
        std::cerr << "WARNING: " << dropped
                  << " face(s) with out-of-range, negative or repeated vertex indices dropped\n";
    }

    if (m._triangles.empty()) {
        std::cerr << "WARNING: the imported mesh has no usable faces; nothing is built\n";
        return false;
    }

    // Runs after the renumbering, since coverage is judged against the kept faces. Groups that
    // already pass keep their ranges, and a mesh without groups stays without.
    if (!m._groups.empty() && !groups_cover_exactly_once(m)) rebuild_groups(m);
    return true;
}

} // namespace Loader
