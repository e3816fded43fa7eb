#include "meshes/mesh.hpp"

#include "meshes/mapped_buffers.hpp"
#include "meshes/mesh_normals.hpp"
#include "parsers/import_check.hpp"
#include "utils/gl_utils/glassert.hpp"
#include "utils/gl_utils/gltex2d.hpp"
#include "utils/parallel_ranges.hpp"
#include "utils/prefault_pages.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <future>
#include <iostream>
#include <memory>

namespace {

template <class T> T* copy_array(const T* src, size_t n)
{
    if (!src) return nullptr;
    T* dst = new T[n];
    std::copy(src, src + n, dst);
    return dst;
}

template <class T> void release(T*& ptr)
{
    delete[] ptr;
    ptr = nullptr;
}

/// Threads making each kind of per-vertex list (a million small allocations each for a large
/// mesh), while three other kinds of work run beside them. On 15 cores 8 did better than 4
/// (by a tenth) and as well as 15.
const int k_list_threads = 8;

/// Threads writing the buffer objects of a build: what they copy is in memory already, and the
/// threads making the rest need the cores more (2, 4 and 8 did alike).
const int k_fill_threads = 4;

/// Ranges for the fill threads over n items.
int fill_ranges(long long n)
{
    return std::min(k_fill_threads, Parallel::nb_ranges(n, 0));
}

/// dst[0, n) = src[0, n), on the fill threads.
template <class T> void copy_in_parallel(const T* src, std::size_t n, T* dst)
{
    Parallel::run_ranges(n, fill_ranges((long long)n),
                         [&](int, std::size_t begin, std::size_t end) {
                             std::copy(src + begin, src + end, dst + begin);
                         });
}

float clamp_shininess(float ns)
{
    if (!(ns >= 0.f)) return 0.f; // negative or not a number
    return std::min(ns, 128.f);
}

} // namespace

// =============================================================================
// Lifecycle

Mesh::Mesh()
    : _is_initialized(false), _is_closed(true), _has_tex_coords(false), _has_normals(false),
      _has_materials(false), _has_bumpmap(false), _is_manifold(true), _offset(0.f, 0.f, 0.f),
      _scale(1.f), _max_faces_per_vert(0), _nb_vert(0), _nb_tri(0), _nb_quad(0), _nb_neigh(0),
      _vert(nullptr), _is_connected(nullptr), _is_side(nullptr), _tri(nullptr), _quad(nullptr),
      _piv(nullptr), _1st_ring_list(nullptr), _1st_ring_list_offsets(nullptr), _normals(nullptr),
      _tangents(nullptr), _tex_coords(nullptr), _size_unpacked_vert_array(-1),
      _unpacked_tri(nullptr), _unpacked_quad(nullptr), _packed_vert_map(nullptr),
      _vbo(GL_ARRAY_BUFFER), _normals_bo(GL_ARRAY_BUFFER), _tangents_bo(GL_ARRAY_BUFFER),
      _color_bo(GL_ARRAY_BUFFER), _tex_bo(GL_ARRAY_BUFFER), _point_color_bo(GL_ARRAY_BUFFER),
      _index_bo_tri(GL_ELEMENT_ARRAY_BUFFER), _index_bo_quad(GL_ELEMENT_ARRAY_BUFFER),
      _index_bo_point(GL_ELEMENT_ARRAY_BUFFER)
{
}

Mesh::Mesh(const Mesh& m) : Mesh()
{
    // The source must be built: copying an empty or released mesh stops in
    // init_vbos below.
    _is_closed = m._is_closed;
    _has_tex_coords = m._has_tex_coords;
    _has_normals = m._has_normals;
    _is_manifold = m._is_manifold;
    // The materials' textures belong to the source: the copy has no materials.
    _has_materials = false;
    _has_bumpmap = false;
    _offset = m._offset;
    _scale = m._scale;
    _max_faces_per_vert = m._max_faces_per_vert;
    _nb_vert = m._nb_vert;
    _nb_tri = m._nb_tri;
    _nb_quad = m._nb_quad;
    _nb_neigh = m._nb_neigh;
    _size_unpacked_vert_array = m._size_unpacked_vert_array;

    const size_t nv = _nb_vert, nt = _nb_tri, nq = _nb_quad, su = _size_unpacked_vert_array;
    _vert = copy_array(m._vert, 3 * nv);
    _is_connected = copy_array(m._is_connected, nv);
    _is_side = copy_array(m._is_side, nv);
    _tri = copy_array(m._tri, 3 * nt);
    _quad = copy_array(m._quad, 4 * nq);
    _piv = copy_array(m._piv, 4 * (nt + nq));
    _1st_ring_list = copy_array(m._1st_ring_list, _nb_neigh);
    _1st_ring_list_offsets = copy_array(m._1st_ring_list_offsets, 2 * nv);
    if (_has_normals) _normals = copy_array(m._normals, 3 * su);
    if (_has_tex_coords) _tex_coords = copy_array(m._tex_coords, 2 * su);
    _tangents = copy_array(m._tangents, 3 * su);
    _unpacked_tri = copy_array(m._unpacked_tri, 3 * nt);
    _unpacked_quad = copy_array(m._unpacked_quad, 4 * nq);
    _packed_vert_map = copy_array(m._packed_vert_map, nv);

    _tri_list_per_vert = m._tri_list_per_vert;
    _quad_list_per_vert = m._quad_list_per_vert;
    _tri_list_per_unpacked_vert = m._tri_list_per_unpacked_vert;
    _quad_list_per_unpacked_vert = m._quad_list_per_unpacked_vert;
    _not_manifold_verts = m._not_manifold_verts;
    _on_side_verts = m._on_side_verts;
    _edges = m._edges;
    _edge_list_per_vert = m._edge_list_per_vert;

    init_vbos();
    _is_initialized = true;
}

Mesh::~Mesh()
{
    free_mesh_data();
}

void Mesh::free_mesh_data()
{
    _is_initialized = false;
    release(_vert);
    release(_is_connected);
    release(_is_side);
    release(_tri);
    release(_quad);
    release(_piv);
    release(_1st_ring_list);
    release(_1st_ring_list_offsets);
    release(_normals);
    release(_tangents);
    release(_tex_coords);
    release(_unpacked_tri);
    release(_unpacked_quad);
    release(_packed_vert_map);
    _edges.clear();
    _edge_list_per_vert.clear();
    _tri_list_per_vert.clear();
    _quad_list_per_vert.clear();
    _not_manifold_verts.clear();
    _on_side_verts.clear();
    _tri_list_per_unpacked_vert.clear();
    _quad_list_per_unpacked_vert.clear();
    _mat_grps_tri.clear();
    _mat_grps_quad.clear();
    _materials.clear();
    _textures.clear();
}

// =============================================================================
// Building from an imported mesh

bool Mesh::load(const Loader::Abs_mesh& mesh)
{
    if (!Loader::fits_index_type(mesh._vertices.size(), mesh._triangles.size())) return false;
    if (!Loader::is_buildable(mesh)) {
        std::cerr << "WARNING: this imported mesh can't be built (no vertices, bad face indices "
                     "or material ranges); run the import check first\n";
        return false;
    }

    _is_initialized = false;
    free_mesh_data();
    // Flags describing the previous content must not survive a new load: a
    // reloaded mesh would otherwise claim materials it no longer has, or a
    // border it no longer has.
    _has_materials = false;
    _has_bumpmap = false;
    _is_closed = true;
    _is_manifold = true;

    _nb_quad = 0;
    _nb_vert = static_cast<int>(mesh._vertices.size());
    _nb_tri = static_cast<int>(mesh._triangles.size());

    // The materials load their textures through GL: done first, here.
    if (!mesh._groups.empty()) build_material_lists(mesh, mesh._mesh_path);

    // Then two sides at once. Another thread (the producer) makes the arrays, the topology
    // and the shading vectors; this one (the GL thread) gives every buffer object its storage
    // and has it filled as soon as what it holds is made. Most of the GL time is the driver's
    // taking fresh memory for the storage, a page at a time: it starts with the buffers whose
    // sizes the counts give, while the producer makes what the others' sizes depend on.
    // Neither side writes what the other reads; the GL side waits for what it needs through
    // the futures, which the producer's promises make ready (or break, should it fail).
    std::promise<void> sized_made, unpacked_made, faces_made, attributes_made, shading_made;
    std::shared_future<void> sized = sized_made.get_future().share();
    std::shared_future<void> unpacked = unpacked_made.get_future().share();
    std::shared_future<void> faces = faces_made.get_future().share();
    std::shared_future<void> attributes = attributes_made.get_future().share();
    std::shared_future<void> shading = shading_made.get_future().share();
    Mesh_topo::Vertex_corners by_vertex;
    Mesh_topo::Ring_messages ring_messages;
    // Whether the corners bring normals (else they are computed): set before the unpacking is
    // made known, and read by the GL side only then (_has_normals changes meanwhile).
    bool normals_given = false;

    auto producer = [&] {
        std::promise<void> sized_done = std::move(sized_made);
        std::promise<void> unpacked_done = std::move(unpacked_made);
        std::promise<void> faces_done = std::move(faces_made);
        std::promise<void> attributes_done = std::move(attributes_made);
        std::promise<void> shading_done = std::move(shading_made);

        copy_positions_and_faces(mesh);
        Mesh_topo::group_corners(_nb_vert, _tri, 3 * _nb_tri, by_vertex);
        auto unpack = [&] {
            _packed_vert_map = new Packed_data[std::size_t(_nb_vert)];
            _unpacked_tri = new int[3 * std::size_t(_nb_tri)];
            normals_given = _has_normals;
            const int su = Mesh_unpack::unpack(by_vertex, mesh._triangles.data(), _packed_vert_map,
                                               _unpacked_tri, 0, [&](int counted) {
                                                   _size_unpacked_vert_array = counted;
                                                   sized_done.set_value();
                                               });
            assert(su == _size_unpacked_vert_array);
            (void)su;
            unpacked_done.set_value();
        };
        auto attributes = [&] {
            unpack_attributes(mesh, by_vertex);
            attributes_done.set_value();
        };
        auto shading_vectors = [&] {
            if (!normals_given) make_normals(&by_vertex);
            if (_has_tex_coords) make_tangents(&by_vertex);
            shading_done.set_value();
        };
        // The topology, which needs the faces in their final order only (the lists per
        // unpacked vertex the unpacking too), side by side with what comes_after.
        auto topology_beside = [&](const std::function<void()>& comes_after) {
            const int list_threads = std::min(k_list_threads, Parallel::nb_ranges(_nb_vert, 0));
            Parallel::run_ranges(4, 4, [&](int job, int, int) {
                switch (job) {
                case 0:
                    compute_1st_ring(&ring_messages, &by_vertex);
                    compute_edges(list_threads);
                    break;
                case 1:
                    compute_piv(&by_vertex);
                    break;
                case 2:
                    fill_packed_face_lists(by_vertex, nullptr, list_threads);
                    break;
                case 3:
                    comes_after();
                    break;
                }
            });
        };
        auto unpacked_lists = [&] {
            fill_unpacked_face_lists(by_vertex, nullptr,
                                     std::min(k_list_threads, Parallel::nb_ranges(_nb_vert, 0)));
        };
        // Whether the regrouping leaves every face where it is (one material, or runs in
        // material order): then the corners grouped for the unpacking serve the topology too.
        if (mesh._groups.empty() ||
            Mesh_regroup::in_material_order(_mat_grps_tri, static_cast<int>(_materials.size()))) {
            if (!mesh._groups.empty()) {
                regroup_faces_by_material(); // orders the runs only
                regroup_transcelucent_materials();
            }
            topology_beside([&] {
                unpack();
                faces_done.set_value();
                Parallel::run_ranges(2, 2, [&](int r, int, int) {
                    if (r == 0) {
                        unpacked_lists();
                        return;
                    }
                    attributes();
                    shading_vectors();
                });
            });
            return;
        }
        // The unpacking reads the faces in the file's order; the topology and the shading
        // vectors, in the final one.
        unpack();
        attributes();
        regroup_faces_by_material();
        regroup_transcelucent_materials();
        Mesh_topo::group_corners(_nb_vert, _tri, 3 * _nb_tri, by_vertex);
        faces_done.set_value();
        topology_beside([&] {
            Parallel::run_ranges(2, 2, [&](int r, int, int) {
                if (r == 0)
                    unpacked_lists();
                else
                    shading_vectors();
            });
        });
    };

    auto gl_side = [&] {
        Mapped_buffers maps;
        int* index_tri = _nb_tri > 0 ? maps.map<int>(_index_bo_tri, 3 * _nb_tri) : nullptr;
        int* index_point = maps.map<int>(_index_bo_point, _nb_vert);
        sized.get();
        const int su = _size_unpacked_vert_array;
        assert(_vert != 0);
        assert(_size_unpacked_vert_array != 0);
        assert(_nb_vert > 0);

        float* positions = maps.map<float>(_vbo, 3 * su);
        float* point_colors = maps.map<float>(_point_color_bo, 4 * su);
        float* colors = maps.map<float>(_color_bo, 4 * su);
        float* normals = maps.map<float>(_normals_bo, 3 * su);
        float* tangents = nullptr;
        if (_has_tex_coords)
            tangents = maps.map<float>(_tangents_bo, 3 * su);
        else
            _tangents_bo.set_data(3 * su, nullptr, GL_STATIC_DRAW); // storage only
        float* tex = _has_tex_coords ? maps.map<float>(_tex_bo, 2 * su) : nullptr;

        unpacked.get();
        fill_vertex_data(positions, index_point, point_colors, colors);
        faces.get();
        if (index_tri) copy_in_parallel(_unpacked_tri, 3 * std::size_t(_nb_tri), index_tri);
        attributes.get();
        if (normals_given) copy_in_parallel(_normals, 3 * std::size_t(su), normals);
        if (tex) copy_in_parallel(_tex_coords, 2 * std::size_t(su), tex);
        shading.get();
        if (!normals_given) copy_in_parallel(_normals, 3 * std::size_t(su), normals);
        if (tangents) copy_in_parallel(_tangents, 3 * std::size_t(su), tangents);
        maps.unmap_all();
    };

    Parallel::run_beside(producer, gl_side);
    std::cerr << ring_messages.err << std::flush;
    std::cout << ring_messages.out << std::flush;

    _is_initialized = true;
    return true;
}

void Mesh::copy_positions_and_faces(const Loader::Abs_mesh& mesh)
{
    // Ranges of vertices and of triangles side by side, each entry written by one range, so
    // that the pages of the new arrays are faulted in in parallel too. Whether some corner
    // has a normal or texture coordinates is found on the way.
    _vert = new float[3 * std::size_t(_nb_vert)];
    _tri = new int[3 * std::size_t(_nb_tri)];
    const int nb = Parallel::nb_ranges(std::max(_nb_vert, 3 * _nb_tri), 0);
    std::vector<char> range_has_normals(std::size_t(nb), 0), range_has_tex(std::size_t(nb), 0);
    Parallel::run_ranges(nb, nb, [&](int r, int, int) {
        const int v_end = Parallel::range_start(_nb_vert, nb, r + 1);
        for (int v = Parallel::range_start(_nb_vert, nb, r); v < v_end; ++v) {
            _vert[3 * v] = mesh._vertices[v].x;
            _vert[3 * v + 1] = mesh._vertices[v].y;
            _vert[3 * v + 2] = mesh._vertices[v].z;
        }
        bool has_normals = false, has_tex = false;
        const int t_end = Parallel::range_start(_nb_tri, nb, r + 1);
        for (int t = Parallel::range_start(_nb_tri, nb, r); t < t_end; ++t) {
            const Loader::Tri_face& f = mesh._triangles[t];
            for (int k = 0; k < 3; ++k) {
                _tri[3 * t + k] = f.v[k];
                has_normals |= f.n[k] != -1;
                has_tex |= f.t[k] != -1;
            }
        }
        range_has_normals[std::size_t(r)] = has_normals;
        range_has_tex[std::size_t(r)] = has_tex;
    });
    auto any = [](const std::vector<char>& flags) {
        return std::find(flags.begin(), flags.end(), 1) != flags.end();
    };
    _has_normals = any(range_has_normals);
    _has_tex_coords = any(range_has_tex);
}

void Mesh::unpack_attributes(const Loader::Abs_mesh& mesh,
                             const Mesh_topo::Vertex_corners& by_vertex)
{
    // Each unpacked vertex takes the normal and texture coordinates of its pair from the
    // first corner that uses it (zeros for -1, and for the one of a vertex no face uses).
    const int su = _size_unpacked_vert_array;
    _is_connected = new bool[std::size_t(_nb_vert)];
    _normals = new float[3 * std::size_t(su)];
    _tex_coords = new float[2 * std::size_t(su)];
    Parallel::run_ranges(_nb_vert, Parallel::nb_ranges(_nb_vert, 0), [&](int, int begin, int end) {
        auto set = [&](int u, int n, int t) {
            const Loader::Normal zero_n = {0.f, 0.f, 0.f};
            const Loader::Tex_coord zero_t = {0.f, 0.f};
            const Loader::Normal& nv = n != -1 ? mesh._normals[n] : zero_n;
            const Loader::Tex_coord& tv = t != -1 ? mesh._tex_coords[t] : zero_t;
            _normals[3 * u] = nv.x;
            _normals[3 * u + 1] = nv.y;
            _normals[3 * u + 2] = nv.z;
            _tex_coords[2 * u] = tv.u;
            _tex_coords[2 * u + 1] = tv.v;
        };
        for (int v = begin; v < end; ++v) {
            _is_connected[v] = by_vertex.count(v) > 0;
            const int first = _packed_vert_map[v].idx_data_unpacked;
            int seen = 0; // unpacked vertices of v met so far, in the order of first use
            for (const int* c = by_vertex.begin(v); c != by_vertex.end(v); ++c) {
                if (_unpacked_tri[*c] != first + seen) continue;
                const Loader::Tri_face& f = mesh._triangles[*c / 3];
                set(first + seen++, f.n[*c % 3], f.t[*c % 3]);
            }
            if (seen == 0) set(first, -1, -1);
        }
    });
}

void Mesh::fill_vertex_data(float* positions, int* points, float* point_colors, float* colors) const
{
    // Each range of packed vertices writes its own unpacked vertices.
    Parallel::run_ranges(_nb_vert, fill_ranges(_nb_vert), [&](int, int begin, int end) {
        for (int v = begin; v < end; ++v) {
            const Packed_data& p = _packed_vert_map[v];
            points[v] = p.idx_data_unpacked;
            for (int u = p.idx_data_unpacked; u < p.idx_data_unpacked + p.nb_ocurrence; ++u) {
                std::memcpy(positions + 3 * std::size_t(u), _vert + 3 * std::size_t(v),
                            3 * sizeof(float));
                float* pc = point_colors + 4 * std::size_t(u);
                pc[0] = pc[1] = pc[2] = pc[3] = 1.f;
                float* c = colors + 4 * std::size_t(u);
                c[0] = c[1] = c[2] = 1.f;
                c[3] = 0.99f;
            }
        }
    });
}

void Mesh::build_material_lists(const Loader::Abs_mesh& mesh, const std::string& path)
{
    _has_materials = true;
    _mat_grps_tri.clear();
    _mat_grps_quad.clear();
    const int nb_mat = static_cast<int>(mesh._materials.size());

    for (const Loader::Group& g : mesh._groups) {
        if (g.assigned_mats.empty()) {
            _mat_grps_tri.push_back({g.start_face, g.end_face - g.start_face, nb_mat});
            continue;
        }
        for (const Loader::Material_group& r : g.assigned_mats)
            _mat_grps_tri.push_back({r.start_face, r.end_face - r.start_face, r.mat_idx});
    }

    // A library may define far more materials than the faces use, many naming one
    // image: only used materials get textures, and each file is decoded once.
    std::vector<char> used(static_cast<size_t>(nb_mat) + 1, 0);
    for (const Mat_grp& run : _mat_grps_tri)
        if (run.nb_face > 0 && run.mat_idx >= 0 && run.mat_idx <= nb_mat) used[run.mat_idx] = 1;

    _materials.assign(nb_mat + 1, Material());
    _textures.clear();
    _has_bumpmap = false;

    const Loader::Material default_source;
    bool material_used = false;
    auto load_map = [&](const std::string& name) -> GlTex2D* {
        return name.empty() || !material_used ? nullptr : _textures.get(path + name);
    };
    for (int i = 0; i <= nb_mat; ++i) {
        const Loader::Material& src = i < nb_mat ? mesh._materials[i] : default_source;
        material_used = used[i] != 0;
        Material mat;
        mat.name = src.name;
        mat.Bm = src.Bm;
        std::copy(src.Ka, src.Ka + 4, mat.Ka);
        std::copy(src.Kd, src.Kd + 4, mat.Kd);
        std::copy(src.Ks, src.Ks + 4, mat.Ks);
        std::copy(src.Tf, src.Tf + 3, mat.Tf);
        mat.Ni = src.Ni;
        mat.Ns = clamp_shininess(src.Ns);
        mat.map_Bump = load_map(src.map_Bump);
        mat.map_Ka = load_map(src.map_Ka);
        mat.map_Kd = load_map(src.map_Kd);
        mat.map_Ks = load_map(src.map_Ks);
        mat.file_path_Bump = src.map_Bump;
        mat.file_path_Ka = src.map_Ka;
        mat.file_path_Kd = src.map_Kd;
        mat.file_path_Ks = src.map_Ks;
        _materials[i] = mat;
        if (mat.map_Bump) _has_bumpmap = true;
    }
}

void Mesh::regroup_faces_by_material()
{
    // The runs are checked before anything is written: they must cover every
    // face exactly once with known materials (Loader::check_import sees to it).
    const int nb_mat = static_cast<int>(_materials.size());
    const bool runs_cover_the_triangles = Mesh_regroup::regroup_faces_by_material(
        _mat_grps_tri, nb_mat, _nb_tri, 3, _tri, _unpacked_tri);
    assert(runs_cover_the_triangles);
    const bool runs_cover_the_quads = Mesh_regroup::regroup_faces_by_material(
        _mat_grps_quad, nb_mat, _nb_quad, 4, _quad, _unpacked_quad);
    assert(runs_cover_the_quads);
    (void)runs_cover_the_triangles;
    (void)runs_cover_the_quads;
}

void Mesh::regroup_transcelucent_materials()
{
    std::vector<char> translucent(_materials.size());
    for (size_t m = 0; m < _materials.size(); ++m)
        translucent[m] = Mesh_regroup::is_translucent(_materials[m].Tf);
    Mesh_regroup::regroup_translucent(_mat_grps_tri, translucent);
    Mesh_regroup::regroup_translucent(_mat_grps_quad, translucent);
}

namespace {

/// Gives bo storage for nb_elt elements of T and writes them in place, side by side over
/// ranges of [0, n): fill(data, begin, end) writes the elements that items begin..end own.
template <class T, class Fill> void fill_buffer(GlBuffer_obj& bo, int nb_elt, int n, Fill&& fill)
{
    bo.set_data(nb_elt, nullptr, GL_STATIC_DRAW);
    T* data = nullptr;
    bo.map_to(data, GL_WRITE_ONLY);
    Parallel::run_ranges(n, Parallel::nb_ranges(n, 0),
                         [&](int, int begin, int end) { fill(data, begin, end); });
    bo.unmap();
    bo.unbind();
}

/// set_data of nb_elt elements from src (null: storage only).
template <class T> void copy_to_buffer(GlBuffer_obj& bo, const T* src, int nb_elt)
{
    if (!src) {
        bo.set_data(nb_elt, nullptr, GL_STATIC_DRAW);
        return;
    }
    fill_buffer<T>(bo, nb_elt, nb_elt, [src](T* data, int begin, int end) {
        std::copy(src + begin, src + end, data + begin);
    });
}

} // namespace

void Mesh::init_vbos()
{
    assert(_vert != 0);
    assert(_size_unpacked_vert_array != 0);
    assert(_nb_vert > 0);
    const int su = _size_unpacked_vert_array;

    // Every buffer is written in place through its mapping, by several threads: a driver
    // copying a few hundred megabytes from our arrays does it on one.
    _vbo.set_data(3 * su, nullptr, GL_STATIC_DRAW);
    update_unpacked_vert();
    if (_nb_tri > 0) copy_to_buffer(_index_bo_tri, _unpacked_tri, 3 * _nb_tri);
    if (_nb_quad > 0) copy_to_buffer(_index_bo_quad, _unpacked_quad, 4 * _nb_quad);
    if (_has_normals) {
        copy_to_buffer(_normals_bo, _normals, 3 * su);
        copy_to_buffer(_tangents_bo, _tangents, 3 * su);
    }
    if (_has_tex_coords) copy_to_buffer(_tex_bo, _tex_coords, 2 * su);
    fill_buffer<int>(_index_bo_point, _nb_vert, _nb_vert, [this](int* data, int begin, int end) {
        for (int v = begin; v < end; ++v)
            data[v] = _packed_vert_map[v].idx_data_unpacked;
    });
    fill_buffer<float>(_point_color_bo, 4 * su, su, [](float* data, int begin, int end) {
        std::fill(data + 4 * std::size_t(begin), data + 4 * std::size_t(end), 1.f);
    });
    fill_buffer<float>(_color_bo, 4 * su, su, [](float* data, int begin, int end) {
        for (int u = begin; u < end; ++u) {
            float* c = data + 4 * std::size_t(u);
            c[0] = c[1] = c[2] = 1.f;
            c[3] = 0.99f;
        }
    });
}

void Mesh::update_unpacked_vert()
{
    float* ptr = nullptr;
    _vbo.map_to(ptr, GL_WRITE_ONLY);
    Parallel::run_ranges(_nb_vert, Parallel::nb_ranges(_nb_vert, 0), [&](int, int begin, int end) {
        for (int v = begin; v < end; ++v) {
            const Packed_data& p = _packed_vert_map[v];
            for (int i = 0; i < p.nb_ocurrence; ++i) {
                const int u = p.idx_data_unpacked + i;
                std::memcpy(ptr + 3 * std::size_t(u), _vert + 3 * std::size_t(v),
                            3 * sizeof(float));
            }
        }
    });
    _vbo.unmap();
    _vbo.unbind();
}

// =============================================================================
// Topology

namespace {

/// The corners of a mesh's triangles (as given, or grouped here) and of its quads, grouped by
/// vertex.
class Grouped_corners
{
public:
    Grouped_corners(const Mesh& m, const Mesh_topo::Vertex_corners* tri_corners) : _tri(tri_corners)
    {
        if (!_tri) {
            Mesh_topo::group_corners(m._nb_vert, m._tri, 3 * m._nb_tri, _own_tri);
            _tri = &_own_tri;
        }
        if (m._nb_quad > 0) Mesh_topo::group_corners(m._nb_vert, m._quad, 4 * m._nb_quad, _quad);
        _has_quads = m._nb_quad > 0;
    }
    const Mesh_topo::Vertex_corners& tri() const { return *_tri; }
    const Mesh_topo::Vertex_corners* quad() const { return _has_quads ? &_quad : nullptr; }

private:
    const Mesh_topo::Vertex_corners* _tri;
    Mesh_topo::Vertex_corners _own_tri, _quad;
    bool _has_quads = false;
};

} // namespace

void Mesh::compute_piv(const Mesh_topo::Vertex_corners* tri_corners)
{
    const Grouped_corners corners(*this, tri_corners);
    delete[] _piv;
    _piv = new int[4 * (std::size_t(_nb_tri) + std::size_t(_nb_quad))];
    _max_faces_per_vert = Mesh_topo::compute_piv(corners.tri(), corners.quad(), _nb_tri, _piv);
}

void Mesh::compute_face_index(const Mesh_topo::Vertex_corners* tri_corners)
{
    assert(_size_unpacked_vert_array > 0);
    const Grouped_corners corners(*this, tri_corners);
    fill_packed_face_lists(corners.tri(), corners.quad(), 0);
    fill_unpacked_face_lists(corners.tri(), corners.quad(), 0);
}

void Mesh::fill_packed_face_lists(const Mesh_topo::Vertex_corners& tri_corners,
                                  const Mesh_topo::Vertex_corners* quad_corners, int nb_threads)
{
    Mesh_topo::fill_face_lists(tri_corners, 3, _tri_list_per_vert, nb_threads);
    if (quad_corners)
        Mesh_topo::fill_face_lists(*quad_corners, 4, _quad_list_per_vert, nb_threads);
    else
        Parallel::assign_prefaulted(_quad_list_per_vert, std::size_t(_nb_vert));
}

void Mesh::fill_unpacked_face_lists(const Mesh_topo::Vertex_corners& tri_corners,
                                    const Mesh_topo::Vertex_corners* quad_corners, int nb_threads)
{
    // The unpacked lists split the packed ones: every corner's unpacked vertex is one of its
    // packed vertex's.
    const int su = _size_unpacked_vert_array;
    Mesh_unpack::face_lists(tri_corners, _unpacked_tri, 3, _packed_vert_map, su,
                            _tri_list_per_unpacked_vert, nb_threads);
    if (quad_corners)
        Mesh_unpack::face_lists(*quad_corners, _unpacked_quad, 4, _packed_vert_map, su,
                                _quad_list_per_unpacked_vert, nb_threads);
    else
        Parallel::assign_prefaulted(_quad_list_per_unpacked_vert, std::size_t(su));
}

void Mesh::compute_1st_ring(Mesh_topo::Ring_messages* messages,
                            const Mesh_topo::Vertex_corners* tri_corners)
{
    delete[] _is_side;
    _is_side = new bool[std::size_t(_nb_vert)];
    delete[] _1st_ring_list_offsets;
    _1st_ring_list_offsets = new int[2 * std::size_t(_nb_vert)];
    Mesh_topo::Ring_arrays rings;
    rings.offsets = _1st_ring_list_offsets;
    rings.is_side = _is_side;
    rings.is_closed = _is_closed;
    rings.is_manifold = _is_manifold;
    if (tri_corners) {
        const Grouped_corners corners(*this, tri_corners);
        Mesh_topo::compute_1st_ring(_tri, _quad, corners.tri(), corners.quad(), rings, 0, messages);
    } else {
        Mesh_topo::compute_1st_ring(_nb_vert, _is_connected, _tri, _quad, _tri_list_per_vert,
                                    _quad_list_per_vert, rings, 0, messages);
    }
    _is_closed = rings.is_closed;
    _is_manifold = rings.is_manifold;
    _not_manifold_verts.swap(rings.not_manifold_verts);
    _on_side_verts.swap(rings.on_side_verts);
    _nb_neigh = rings.nb_neigh;
    delete[] _1st_ring_list;
    _1st_ring_list = rings.list.release();
}

void Mesh::compute_edges(int nb_threads)
{
    assert(_1st_ring_list != 0);
    assert(_1st_ring_list_offsets != 0);
    Mesh_topo::compute_edges(_nb_vert, _1st_ring_list, _1st_ring_list_offsets, _edges,
                             _edge_list_per_vert, nb_threads);
}

void Mesh::check_integrity()
{
    // Ranges of vertices side by side: it reads every ring of a large mesh.
    Parallel::run_ranges(_nb_vert, Parallel::nb_ranges(_nb_vert, 0),
                         [this](int, int begin, int end) {
                             for (int v = begin; v < end; ++v) {
                                 const int dep = get_edge_offset(2 * v);
                                 const int off = get_edge_offset(2 * v + 1);
                                 if (_is_connected[v]) {
                                     for (int i = dep; i < dep + off; ++i) {
                                         const int w = get_edge(i);
                                         if (w == v) assert(false);
                                         if (w >= _nb_vert) assert(false);
                                     }
                                 } else {
                                     assert(off == 0);
                                 }
                             }
                         });
}

void Mesh::get_1st_ring(std::vector<std::vector<int>>& rings) const
{
    rings.assign(_nb_vert, std::vector<int>());
    for (int v = 0; v < _nb_vert; ++v) {
        const int dep = _1st_ring_list_offsets[2 * v];
        const int off = _1st_ring_list_offsets[2 * v + 1];
        rings[v].assign(_1st_ring_list + dep, _1st_ring_list + dep + off);
    }
}

std::pair<int, int> Mesh::pair_from_tri(int tri, int v)
{
    assert(tri >= 0 && tri < _nb_tri);
    return Mesh_topo::pair_from_tri(_tri + 3 * tri, v);
}

std::pair<int, int> Mesh::pair_from_quad(int quad, int v, int n)
{
    assert(n == 1 || n == 0);
    assert(quad >= 0 && quad < _nb_quad);
    return Mesh_topo::pair_from_quad(_quad + 4 * quad, v, n);
}

// =============================================================================
// Normals and tangents

void Mesh::compute_normals(const Mesh_topo::Vertex_corners* tri_corners)
{
    make_normals(tri_corners);
    copy_to_buffer(_normals_bo, _normals, 3 * _size_unpacked_vert_array);
}

void Mesh::compute_tangents(const Mesh_topo::Vertex_corners* tri_corners)
{
    make_tangents(tri_corners);
    copy_to_buffer(_tangents_bo, _tangents, 3 * _size_unpacked_vert_array);
}

void Mesh::make_normals(const Mesh_topo::Vertex_corners* tri_corners)
{
    const Grouped_corners corners(*this, tri_corners);
    release(_normals);
    _has_normals = true;
    _normals = new float[3 * std::size_t(_size_unpacked_vert_array)];
    Mesh_normals::compute_normals(corners.tri(), corners.quad(), _vert, _tri, _quad, _normals, 0,
                                  _packed_vert_map);
}

void Mesh::make_tangents(const Mesh_topo::Vertex_corners* tri_corners)
{
    const Grouped_corners corners(*this, tri_corners);
    release(_tangents);
    _tangents = new float[3 * std::size_t(_size_unpacked_vert_array)];
    Mesh_normals::compute_tangents(corners.tri(), corners.quad(), _vert, _tri, _unpacked_tri, _quad,
                                   _unpacked_quad, _tex_coords, _tangents, 0, _packed_vert_map);
}
