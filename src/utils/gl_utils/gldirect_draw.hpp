#pragma once

// Immediate-mode drawing emulation: begin a primitive, give per-vertex attributes,
// end it, recorded into batches of buffer objects tied by a vertex-array object.
//
// Each begin()/end() pair is one batch: its vertices are kept on the CPU side and
// uploaded at end() into four buffers (position, normal, texture coordinate,
// colour). Batches stay until clear(), are drawn again with draw(), and can be
// rewritten in place between begin_update() and end_update() through the handle
// vertex3f() returned for each vertex. Quads and quad strips become triangles and
// triangle strips at end(). Batches draw through the shared phong program
// (Shader_dd) or through a caller's program.
//
// Vertex-array objects are per context: use an instance only in the context that
// created it. Every draw leaves vertex-array object 0 bound.

#include "utils/gl_utils/gl_includes.hpp"
#include "utils/gl_utils/shader_dd.hpp"

#include <map>
#include <memory>
#include <vector>

class GlBuffer_obj;
class GlVao;

class GlDirect_draw
{
public:
    enum Mode_t {
        POINTS = 0,
        LINE_STRIP,
        LINE_LOOP,
        LINES,
        TRIANGLE_FAN,
        TRIANGLES,
        TRIANGLE_STRIP,
        QUADS,
        QUAD_STRIP,
        MODE_SIZE, ///< number of modes
        MODE_ALL,  ///< every mode at once, only as the current mode of an update
        MODE_NONE  ///< no current mode
    };

    enum Attr_t {
        ATTR_POSITION = 0, ///< 3 components, shader input "inPosition"
        ATTR_NORMAL,       ///< 3 components, "inNormal"
        ATTR_TEX_COORD,    ///< 2 components, "inTexCoord"
        ATTR_COLOR,        ///< 4 components, "inColor"
        ATTR_SIZE,         ///< number of attributes
        ATTR_ALL           ///< for set(): the position, then every attribute
    };

    /// Handle of one recorded vertex.
    struct Attr_id
    {
        int mode_t; ///< Mode_t of its batch (QUADS for a converted quads batch)
        int buff_t; ///< index of the batch within that mode
        int vert_t; ///< index of the vertex within the batch
    };

    struct Attr_state
    {
        int size;     ///< components recorded per vertex
        float val[4]; ///< current value
    };

    /// A current OpenGL context is needed. The second argument is not used.
    GlDirect_draw(bool use_int_shader, GLenum);
    ~GlDirect_draw();

    GlDirect_draw(const GlDirect_draw&) = delete;
    GlDirect_draw& operator=(const GlDirect_draw&) = delete;
    /// Hands over the batches and the hold on the shared program; the moved-from
    /// object holds neither.
    GlDirect_draw(GlDirect_draw&&);
    GlDirect_draw& operator=(GlDirect_draw&&);

    // -- Recording
    void begin(GLenum mode);
    Attr_id vertex3f(GLfloat x, GLfloat y, GLfloat z);
    void normal3f(GLfloat x, GLfloat y, GLfloat z);
    void color3f(GLfloat r, GLfloat g, GLfloat b);
    void color4f(GLfloat r, GLfloat g, GLfloat b, GLfloat a);
    void texCoords2f(GLfloat u, GLfloat v);
    /// Closes the batch, uploads it and, if draw, draws it at once.
    void end(bool draw);

    // -- Updating recorded vertices in place. mode 0 (GL_POINTS) covers every mode.
    void begin_update(GLenum mode);
    void set(const Attr_id& v, Attr_t attr, GLfloat x, GLfloat y, GLfloat z, GLfloat w);
    void end_update();

    // -- Drawing
    void draw();
    void draw_buffer(Mode_t mode, int batch);
    GLenum our_mode_to_gl_mode(Mode_t mode) const;

    /// Deletes every batch; flags and current values stay.
    void clear();

    // -- The shared phong program
    static void init_shader();
    static void erase_shader();
    void begin_shader();
    void end_shader();
    /// Both column-major. Feeds the shared program whether or not this object draws with it.
    void set_matrix(const float* modelview, const float* projection);
    void enable_lighting(bool on) { _is_lighting = on; }

    // -- Conversions and flat normals
    typedef void (*Conv_fn)(int size_comp, const std::vector<float>& in, std::vector<float>& out);
    /// Moves one batch from mode from to the end of mode to, converting every attribute.
    void convert_prim(int batch, Mode_t from, Mode_t to, Conv_fn fn);
    void convert_to_triangles(int batch);
    void convert_to_triangle_strip(int batch);
    void update_normals(Mode_t mode, const std::vector<float>& positions,
                        std::vector<float>& normals);

    // -- Read access
    int nb_batches(Mode_t mode) const { return (int)_vaos[mode].size(); }
    const std::vector<float>& cpu_buffer(Attr_t attr, Mode_t mode, int batch) const
    {
        return _cpu_buffers[attr][mode].at(batch);
    }
    const GlBuffer_obj& gpu_buffer(Attr_t attr, Mode_t mode, int batch) const
    {
        return *_gpu_buffers[attr][mode].at(batch);
    }
    GLuint vao_id(Mode_t mode, int batch) const;
    const Attr_state& current(Attr_t attr) const { return _curr_attrs[attr]; }

private:
    /// The modes an update covers: all with MODE_ALL, else the current one.
    std::vector<int> covered_modes() const;
    bool is_valid(const Attr_id& v) const;

    int _attrs_index[ATTR_SIZE]; ///< attribute locations of a caller's program
    bool _last_is_provoking;     ///< the last vertex of a primitive gets its flat normal
    bool _use_int_shader;
    bool _is_mat_set;
    bool _is_begin;
    bool _is_update;
    bool _use_flat_normals;
    bool _use_normalize;
    bool _is_lighting;
    int _curr_mode;
    Attr_state _curr_attrs[ATTR_SIZE];
    std::map<GLenum, Mode_t> _gl_mode_to_our;
    std::vector<std::unique_ptr<GlBuffer_obj>> _gpu_buffers[ATTR_SIZE][MODE_SIZE];
    std::vector<std::unique_ptr<GlVao>> _vaos[MODE_SIZE];
    std::vector<float*> _gpu_maps[ATTR_SIZE][MODE_SIZE]; ///< mapped during an update, else null
    std::vector<std::vector<float>> _cpu_buffers[ATTR_SIZE][MODE_SIZE];
    GLint _prev_shader;
    /// Last normal matrix given to the shared program, kept for a singular model-view.
    float _normal_matrix[16];
    Shader_dd::Holder::User _program;
};
