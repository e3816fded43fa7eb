#pragma once

// The polygon mesh: triangles and quads over one shared position array, with
// what is derived from it once (face lists, first rings, edges, border and
// non-manifold markers, material runs) and the nine buffer objects it is drawn
// from. Faces and topology use packed vertices (entries of _vert); the GPU
// buffers and _normals, _tangents, _tex_coords use unpacked vertices: one per
// distinct (texture, normal) pair a packed vertex is used with, consecutive.
//
// Arrays are raw arrays owned by the mesh (null = not built), lists are
// vectors; free_mesh_data() releases both. Constructing a mesh needs a current
// OpenGL context (the buffer objects are named at once).

#include "meshes/mesh_regroup.hpp"
#include "meshes/mesh_textures.hpp"
#include "meshes/mesh_topology.hpp"
#include "meshes/mesh_unpack.hpp"
#include "parsers/abs_mesh.hpp"
#include "utils/gl_utils/glbuffer_obj.hpp"
#include "utils/vec3_cu.hpp"

#include <cassert>
#include <string>
#include <utility>
#include <vector>

class GlTex2D;

class Mesh
{
public:
    using Packed_data = Mesh_unpack::Packed_data;
    using Mat_grp = Mesh_regroup::Mat_grp;
    using Edge = Mesh_topo::Edge;

    /// Texture coordinates of one unpacked vertex.
    struct Tex_coords
    {
        float u, v;
    };

    /// A plain value: copies share the texture pointers. The textures of the
    /// materials in Mesh::_materials belong to the mesh (Mesh::_textures), which
    /// deletes them in free_mesh_data; a copy must not outlive it.
    struct Material
    {
        float Ka[4] = {0.1f, 0.1f, 0.1f, 1.f};
        float Kd[4] = {0.8f, 0.5f, 0.f, 1.f};
        float Ks[4] = {0.5f, 0.5f, 0.5f, 1.f};
        float Tf[3] = {1.f, 1.f, 1.f}; ///< mean = opacity
        float Ni = 1.f;                ///< carried, not used for drawing
        float Ns = 5.f;                ///< shininess in [0, 128]
        GlTex2D* map_Ka = nullptr;
        GlTex2D* map_Kd = nullptr;
        GlTex2D* map_Ks = nullptr;
        GlTex2D* map_Bump = nullptr;
        std::string file_path_Ka; ///< names as imported, without the mesh directory
        std::string file_path_Kd;
        std::string file_path_Ks;
        std::string file_path_Bump;
        float Bm = 0.f;
        std::string name;

        /// Loads the material into the fixed-function state with its opacity
        /// as alpha (written into Ka, Kd, Ks) and switches blending on for a
        /// translucent one, off otherwise.
        void setup_opengl_materials();
    };

    Mesh();
    /// Deep copy of a built mesh with its own buffers. Materials are not
    /// copied (their textures belong to the source), so neither are the
    /// material runs: the copy draws without materials. The source must be
    /// built (copying an empty mesh stops on init_vbos' assertions).
    Mesh(const Mesh& m);
    Mesh& operator=(const Mesh&) = delete;
    ~Mesh();

    /// Releases every array, the materials and their textures and every list; counts,
    /// flags (but _is_initialized) and buffer objects stay.
    void free_mesh_data();

    // -------------------------------------------------------------------------
    // Building from an imported mesh

    /// Builds the mesh from 'mesh'; false (mesh unchanged) when the record
    /// breaks the invariants that Loader::check_import establishes.
    bool load(const Loader::Abs_mesh& mesh);
    /// Fills _mat_grps_tri and _materials. The maps of the materials that some
    /// run of faces uses are loaded from 'path' followed by each map name, each
    /// image file once (the materials naming it share the texture); the other
    /// materials keep their map names without textures.
    void build_material_lists(const Loader::Abs_mesh& mesh, const std::string& path);
    /// Makes the faces of each material contiguous (runs keep their order).
    void regroup_faces_by_material();
    /// Moves translucent runs behind the opaque ones, both in their order.
    void regroup_transcelucent_materials();
    /// Uploads every buffer object from the unpacked arrays.
    void init_vbos();
    /// Writes every packed position into all its unpacked vertices in _vbo.
    void update_unpacked_vert();

    // -------------------------------------------------------------------------
    // Topology

    // The operations that read the faces per vertex take the triangles' corners grouped by
    // vertex when the caller has them (the build does), and group them themselves otherwise.

    void compute_piv(const Mesh_topo::Vertex_corners* tri_corners = nullptr);
    void compute_face_index(const Mesh_topo::Vertex_corners* tri_corners = nullptr);
    /// The ring messages go to 'messages' when given, else to the standard streams. The faces
    /// of each vertex are read from tri_corners when given, else from the face lists.
    void compute_1st_ring(Mesh_topo::Ring_messages* messages = nullptr,
                          const Mesh_topo::Vertex_corners* tri_corners = nullptr);
    /// nb_threads: how many threads make the edges (0 lets the size decide).
    void compute_edges(int nb_threads = 0);
    /// Stops the program when a ring names its own vertex or a vertex past the end.
    void check_integrity();
    /// One vector per packed vertex holding its ring.
    void get_1st_ring(std::vector<std::vector<int>>& rings) const;
    std::pair<int, int> pair_from_tri(int tri, int v);
    std::pair<int, int> pair_from_quad(int quad, int v, int n);

    // -------------------------------------------------------------------------
    // Normals and tangents

    void compute_normals(const Mesh_topo::Vertex_corners* tri_corners = nullptr);
    void compute_tangents(const Mesh_topo::Vertex_corners* tri_corners = nullptr);

    // -------------------------------------------------------------------------
    // Drawing from the buffer objects (the caller's program, matrices and material)

    /// Nothing unless built; colours from _color_bo, or _point_color_bo.
    void draw(bool use_color_array, bool use_point_color) const;
    void draw_using_buffer_object(const GlBuffer_obj& vbo, const GlBuffer_obj& normals_bo,
                                  const GlBuffer_obj& color_bo, bool use_color_array) const;
    void draw_using_buffer_object(const GlBuffer_obj& vbo, const GlBuffer_obj& normals_bo,
                                  bool use_color_array) const;
    void draw_points() const;
    void draw_points_using_buffer_object(const GlBuffer_obj& vbo, const GlBuffer_obj& normals_bo,
                                         const GlBuffer_obj& color_bo, bool use_color_array) const;
    /// Vertex, normal and texture-coordinate arrays from the mesh's buffers,
    /// for a caller issuing its own draws; pair with disable_client_state().
    void enable_client_state() const;
    void disable_client_state() const;
    /// Every listed edge as a line, immediate mode.
    void debug_draw_edges() const;
    void set_color_bo(float r, float g, float b, float a);
    void set_point_color_bo(float r, float g, float b, float a);
    /// Colours every unpacked occurrence of packed vertex i.
    void set_point_color_bo(int i, float r, float g, float b, float a);

    // -------------------------------------------------------------------------
    // Accessors

    int get_edge(int i) const
    {
        assert(i >= 0);
        assert(i < _nb_neigh);
        return _1st_ring_list[i];
    }
    /// Entry 2v: start of vertex v's ring; entry 2v+1: its length.
    int get_edge_offset(int i) const
    {
        assert(i >= 0);
        // clang-format off
        assert(i < _nb_vert*2);
        // clang-format on
        return _1st_ring_list_offsets[i];
    }
    bool has_normals() const { return _has_normals; }

    // -------------------------------------------------------------------------
    // Files, arrays and processing utilities (mesh_off.cpp, mesh_processing.cpp)

    /// Reads an OFF file: quads stay quads, larger faces are cut into triangles. A file that
    /// is not OFF or is malformed gives the empty mesh; one that can't be opened ends the
    /// process with status 1.
    explicit Mesh(const char* file_path);
    /// A triangle mesh from 3 indices per triangle and 3 floats per vertex (at least one).
    Mesh(const std::vector<int>& tri, const std::vector<float>& vert);
    /// Writes the mesh as OFF with the centring of center_and_resize undone; reversed face
    /// order when invert_index. Ends the process with status 1 when the file can't be created.
    void export_off(const char* file_path, bool invert_index) const;
    /// Overwrites the record's vertices, normals, texture coordinates, triangles, materials and
    /// groups from this built mesh (positions as stored, centred or not).
    void save(Loader::Abs_mesh& mesh) const;

    /// Umbrella smoothing: blends each vertex towards its neighbours' mean by 'factor', for
    /// vertices off the border with more than nb_min_neighbours neighbour counts.
    void smoothen_mesh(float factor, int nb_iter, int nb_min_neighbours);
    /// Diffuses one value per packed vertex over the mesh; values equal to locked_value stay.
    void diffuse_along_mesh(float* vertices_attributes, float locked_value, int nb_iter) const;
    void diffuse_along_mesh(float* vertices_attributes, int nb_iter) const;
    /// A deterministic wave-shaped displacement along each position vector.
    void add_noise(int fq, float amp);
    /// Centres the bounding box on the origin and scales its longest side to max_size; the
    /// transformation is kept in _offset and _scale (identity when there is no box to fit).
    void center_and_resize(float max_size);
    /// Normal of occurrence n of packed vertex i.
    Vec3_cu get_normal(int i, int n) const;
    /// Sum (not normalised) of the normals of every occurrence of packed vertex i.
    Vec3_cu get_mean_normal(int i) const;
    Tex_coords get_tex_coords(int i, int n) const;
    /// The packed positions, as stored.
    void get_vertices(std::vector<Vec3_cu>& vert) const;

    // -------------------------------------------------------------------------
    // Data (the drawer and the file writers read it directly)

    bool _is_initialized;
    bool _is_closed;
    bool _has_tex_coords;
    bool _has_normals;
    bool _has_materials;
    bool _has_bumpmap;
    bool _is_manifold;
    Vec3_cu _offset; ///< translation applied by the centring utility
    float _scale;    ///< scale applied after _offset by the centring utility
    int _max_faces_per_vert;
    int _nb_vert;
    int _nb_tri;
    int _nb_quad;
    int _nb_neigh; ///< total length of _1st_ring_list

    float* _vert;        ///< 3 per packed vertex
    bool* _is_connected; ///< per packed vertex: some face uses it
    bool* _is_side;      ///< per packed vertex: its ring is open
    int* _tri;           ///< 3 packed indices per triangle
    int* _quad;          ///< 4 packed indices per quad
    std::vector<std::vector<int>> _tri_list_per_vert;
    std::vector<std::vector<int>> _quad_list_per_vert;
    int* _piv; ///< 4 per face, triangles then quads
    int* _1st_ring_list;
    int* _1st_ring_list_offsets; ///< 2 per packed vertex
    std::vector<Edge> _edges;
    std::vector<std::vector<int>> _edge_list_per_vert;
    std::vector<int> _not_manifold_verts;
    std::vector<int> _on_side_verts;
    float* _normals;               ///< 3 per unpacked vertex
    float* _tangents;              ///< 3 per unpacked vertex (textured meshes only)
    float* _tex_coords;            ///< 2 per unpacked vertex
    int _size_unpacked_vert_array; ///< -1 until the first build
    int* _unpacked_tri;            ///< 3 unpacked indices per triangle
    int* _unpacked_quad;           ///< 4 unpacked indices per quad
    std::vector<std::vector<int>> _tri_list_per_unpacked_vert;
    std::vector<std::vector<int>> _quad_list_per_unpacked_vert;
    Packed_data* _packed_vert_map;      ///< per packed vertex
    std::vector<Mat_grp> _mat_grps_tri; ///< drawing order
    std::vector<Mat_grp> _mat_grps_quad;
    std::vector<Material> _materials;
    Mesh_textures _textures; ///< owner of every texture the materials point to

    GlBuffer_obj _vbo; ///< positions, 3 floats per unpacked vertex
    GlBuffer_obj _normals_bo;
    GlBuffer_obj _tangents_bo;
    GlBuffer_obj _color_bo; ///< RGBA, (1, 1, 1, 0.99) after a build
    GlBuffer_obj _tex_bo;
    GlBuffer_obj _point_color_bo; ///< RGBA, (1, 1, 1, 1) after a build
    GlBuffer_obj _index_bo_tri;
    GlBuffer_obj _index_bo_quad;
    GlBuffer_obj _index_bo_point; ///< first unpacked vertex of each packed vertex

private:
    /// Steps of load: _vert and _tri from the imported mesh, and whether some corner has a
    /// normal or texture coordinates (_has_normals, _has_tex_coords).
    void copy_positions_and_faces(const Loader::Abs_mesh& mesh);
    /// _is_connected, and the normals and texture coordinates of the unpacked vertices from the
    /// imported corners (grouped by vertex in the imported face order).
    void unpack_attributes(const Loader::Abs_mesh& mesh,
                           const Mesh_topo::Vertex_corners& by_vertex);
    /// The two halves of compute_face_index: the lists per packed vertex, per unpacked vertex
    /// (nb_threads as for the topology functions).
    void fill_packed_face_lists(const Mesh_topo::Vertex_corners& tri_corners,
                                const Mesh_topo::Vertex_corners* quad_corners, int nb_threads);
    void fill_unpacked_face_lists(const Mesh_topo::Vertex_corners& tri_corners,
                                  const Mesh_topo::Vertex_corners* quad_corners, int nb_threads);
    /// What the buffers of the positions, points and colours hold, into their mappings.
    void fill_vertex_data(float* positions, int* points, float* point_colors, float* colors) const;
    /// compute_normals and compute_tangents without their upload, for a build that uploads
    /// every buffer right after.
    void make_normals(const Mesh_topo::Vertex_corners* tri_corners);
    void make_tangents(const Mesh_topo::Vertex_corners* tri_corners);
};
