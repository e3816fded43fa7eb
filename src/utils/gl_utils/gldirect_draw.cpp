/*
 * Records vertices into per-mode lists of batches and draws them from buffer objects. The CPU
 * arrays, buffers, map pointers and vertex-array objects are parallel lists: index k of a mode
 * means the same batch in all of them, so code that adds or removes a batch must do it in every
 * list. _curr_mode, _is_begin and _is_update form a small state machine in which recording and
 * updating exclude each other, and draw() is refused during both. A refused call prints its
 * message and then asserts; with NDEBUG it goes on after the message.
 */
#include "utils/gl_utils/gldirect_draw.hpp"

#include "utils/gl_utils/glassert.hpp"
#include "utils/gl_utils/glbuffer_obj.hpp"
#include "utils/gl_utils/glvao.hpp"
#include "utils/gl_utils/prim_conversion.hpp"
#include "utils/gl_utils/shader_prog.hpp"
#include "utils/gl_utils/shader_dd.hpp"
#include "utils/transfo.hpp"

#include <cassert>
#include <cmath>
#include <cstring>
#include <iostream>

// Misuse of the interface: the message line, then the assertion of the condition.
#define GLDD_REFUSE_UNLESS(cond, msg)                                                              \
    do {                                                                                           \
        if (!(cond)) std::cerr << msg << std::endl;                                                \
        assert(cond);                                                                              \
    } while (0)

namespace {

const char* k_msg_in_update = "ERROR: can't be called inside begin_update() end_update() calls";
const char* k_msg_in_begin = "ERROR: can't be called inside begin() end() calls";
const char* k_msg_imbricated_begin = "ERROR: imbricated begin() end() are forbidden";
const char* k_msg_imbricated_update = "ERROR: imbricated begin_update() end_update() are forbidden";
const char* k_msg_bad_mode = "ERROR: unsupported drawing mode";

// Components per vertex in the order of Attr_t; the two must change together, since the
// constructor copies them by index.
const int k_attr_sizes[GlDirect_draw::ATTR_SIZE] = {3, 3, 2, 4};

void identity(float* m)
{
    // The diagonal of a 4x4 matrix stored in 16 floats lies at 0, 5, 10 and 15, the multiples of
    // 5.
    for (int i = 0; i < 16; ++i)
        m[i] = (i % 5 == 0) ? 1.f : 0.f;
}

} // namespace

// =============================================================================

GlDirect_draw::GlDirect_draw(bool use_int_shader, GLenum)
    : _last_is_provoking(true), _use_int_shader(use_int_shader), _is_mat_set(false),
      _is_begin(false), _is_update(false), _use_flat_normals(false), _use_normalize(false),
      _is_lighting(false), _curr_mode(MODE_NONE), _prev_shader(0)
{
    // Until the caller sets them, current values are zero, so a vertex recorded before any colour
    // call gets colour 0, 0, 0 with alpha 0. Location -1 means that the attribute has no input in
    // a caller's program.
    for (int a = 0; a < ATTR_SIZE; ++a) {
        _attrs_index[a] = -1;
        _curr_attrs[a].size = k_attr_sizes[a];
        for (float& v : _curr_attrs[a].val)
            v = 0.f;
    }
    identity(_normal_matrix);

    _gl_mode_to_our[GL_POINTS] = POINTS;
    _gl_mode_to_our[GL_LINE_STRIP] = LINE_STRIP;
    _gl_mode_to_our[GL_LINE_LOOP] = LINE_LOOP;
    _gl_mode_to_our[GL_LINES] = LINES;
    _gl_mode_to_our[GL_TRIANGLE_FAN] = TRIANGLE_FAN;
    _gl_mode_to_our[GL_TRIANGLES] = TRIANGLES;
    _gl_mode_to_our[GL_TRIANGLE_STRIP] = TRIANGLE_STRIP;
    _gl_mode_to_our[GL_QUADS] = QUADS;
    _gl_mode_to_our[GL_QUAD_STRIP] = QUAD_STRIP;
    // A mode added to Mode_t without an entry above, or two entries under one key, makes the size
    // differ from MODE_SIZE.
    GLDD_REFUSE_UNLESS((_gl_mode_to_our.size() == MODE_SIZE),
                       "Mmmh. forget to update '_gl_mode_to_our' map ?");

    // Registers this object as a user of the shared phong program for as long as _program lives.
    _program = Shader_dd::Holder::User(Shader_dd::holder());
}

GlDirect_draw::~GlDirect_draw()
{
    clear();
    // _program releases the shared program after the batches.
}

// Defaulted here and not in the header because destroying the unique_ptr members needs the
// complete GlBuffer_obj and GlVao types, which the header only declares.
GlDirect_draw::GlDirect_draw(GlDirect_draw&&) = default;
GlDirect_draw& GlDirect_draw::operator=(GlDirect_draw&&) = default;

// -----------------------------------------------------------------------------

void GlDirect_draw::begin(GLenum mode)
{
    GLDD_REFUSE_UNLESS((!_is_update), k_msg_in_update);
    GLDD_REFUSE_UNLESS((!_is_begin), k_msg_imbricated_begin);
    _is_begin = true;

    // Translates the OpenGL constant into the index used by all the batch lists.
    std::map<GLenum, Mode_t>::const_iterator it = _gl_mode_to_our.find(mode);
    GLDD_REFUSE_UNLESS((it != _gl_mode_to_our.end()), k_msg_bad_mode);
    const int m = it->second;
    _curr_mode = m;

    for (int a = 0; a < ATTR_SIZE; ++a) {
        // Every attribute gets a slot at the same index, even one the caller never sets. The 512
        // floats reserved hold 170 positions or 128 colours.
        _cpu_buffers[a][m].emplace_back();
        // Short batches then never reallocate while vertices are recorded.
        _cpu_buffers[a][m].back().reserve(512);
        // Only the name is created here; storage comes in end(), when the number of vertices is
        // known.
        _gpu_buffers[a][m].push_back(std::make_unique<GlBuffer_obj>(GL_ARRAY_BUFFER));
        _gpu_maps[a][m].push_back(nullptr);
    }
    _vaos[m].push_back(std::make_unique<GlVao>());
}

GlDirect_draw::Attr_id GlDirect_draw::vertex3f(GLfloat x, GLfloat y, GLfloat z)
{
    GLDD_REFUSE_UNLESS((!_is_update), k_msg_in_update);
    GLDD_REFUSE_UNLESS((_is_begin), "ERROR: vertex3f() must be called between begin() end() calls");

    Attr_state& p = _curr_attrs[ATTR_POSITION];
    p.val[0] = x;
    p.val[1] = y;
    p.val[2] = z;
    p.val[3] = 1.f;

    const int m = _curr_mode;
    const int plast = (int)_cpu_buffers[ATTR_POSITION][m].size() - 1;
    // Each vertex takes a copy of all current attributes, so normal, colour and texture coordinate
    // must be set before the vertex they belong to. They stay current for the following vertices
    // and batches. Appending to all four arrays at once keeps their vertex counts equal.
    for (int a = 0; a < ATTR_SIZE; ++a) {
        const int last = (int)_cpu_buffers[a][m].size() - 1;
        assert(last >= 0);
        assert(last == plast);
        std::vector<float>& arr = _cpu_buffers[a][m][last];
        arr.insert(arr.end(), _curr_attrs[a].val, _curr_attrs[a].val + _curr_attrs[a].size);
    }
    Attr_id id;
    id.mode_t = m;
    id.buff_t = plast;
    // The position array already contains the new vertex: after the first one its size is 3 and (3
    // - 1) / 3 gives index 0, after the second it is 6 and 5 / 3 gives 1.
    id.vert_t = ((int)_cpu_buffers[ATTR_POSITION][m][plast].size() - 1) / 3;
    return id;
}

void GlDirect_draw::normal3f(GLfloat x, GLfloat y, GLfloat z)
{
    // The length is divided out before storing, so the flag affects only normals given while it is
    // set.
    if (_use_normalize) {
        const float len = std::sqrt(x * x + y * y + z * z);
        x /= len;
        y /= len;
        z /= len;
    }
    float* v = _curr_attrs[ATTR_NORMAL].val;
    v[0] = x;
    v[1] = y;
    v[2] = z;
    v[3] = 0.f;
}

void GlDirect_draw::color3f(GLfloat r, GLfloat g, GLfloat b)
{
    color4f(r, g, b, 1.f);
}

void GlDirect_draw::color4f(GLfloat r, GLfloat g, GLfloat b, GLfloat a)
{
    float* v = _curr_attrs[ATTR_COLOR].val;
    v[0] = r;
    v[1] = g;
    v[2] = b;
    v[3] = a;
}

void GlDirect_draw::texCoords2f(GLfloat u, GLfloat v)
{
    float* t = _curr_attrs[ATTR_TEX_COORD].val;
    t[0] = u;
    t[1] = v;
    t[2] = 0.f;
    t[3] = 0.f;
}

void GlDirect_draw::end(bool draw)
{
    GLDD_REFUSE_UNLESS((!_is_update), k_msg_in_update);
    GLDD_REFUSE_UNLESS((_is_begin), k_msg_imbricated_begin);
    _is_begin = false;

    const int plast = (int)_cpu_buffers[ATTR_POSITION][_curr_mode].size() - 1;
    const int last = (int)_vaos[_curr_mode].size() - 1;
    // A clear() since begin() leaves no batch to close.
    assert(plast >= 0);
    // begin() adds one vertex-array object with each CPU batch, so both lists must end at the same
    // index.
    assert(plast == last);
    (void)last;

    // Conversion works on the CPU arrays and therefore comes before the upload. It moves the batch
    // to another mode's list, so _curr_mode has to follow; handles returned with mode QUADS or
    // QUAD_STRIP do not follow.
    if (_curr_mode == QUADS) {
        convert_prim(plast, QUADS, TRIANGLES, Prim_conversion::quads_to_tris);
        _curr_mode = TRIANGLES;
    } else if (_curr_mode == QUAD_STRIP) {
        convert_prim(plast, QUAD_STRIP, TRIANGLE_STRIP, Prim_conversion::quad_strip_to_tri_strip);
        _curr_mode = TRIANGLE_STRIP;
    }
    const int m = _curr_mode;
    // begin() and convert_prim() both append, so the batch being closed is the last one of its
    // mode. For a converted batch this index can differ from plast: the first quads batch after
    // two triangle batches has plast 0 and k 2.
    const int k = (int)_cpu_buffers[ATTR_POSITION][m].size() - 1;

    // Runs after the conversion, so quads arrive here as triangles, and before the upload, so the
    // buffer receives the computed normals in place of the recorded ones.
    if (_use_flat_normals && (m == TRIANGLE_FAN || m == TRIANGLES || m == TRIANGLE_STRIP))
        update_normals((Mode_t)m, _cpu_buffers[ATTR_POSITION][m][k],
                       _cpu_buffers[ATTR_NORMAL][m][k]);

    // Bound first so that the attribute bindings recorded in the loop belong to this batch.
    _vaos[m][k]->bind();
    for (int a = 0; a < ATTR_SIZE; ++a) {
        const int a_last = (int)_cpu_buffers[a][m].size() - 1;
        assert(a_last >= 0);
        assert(a_last >= plast);
        (void)a_last;
        const std::vector<float>& arr = _cpu_buffers[a][m][k];
        GlBuffer_obj& bo = *_gpu_buffers[a][m][k];
        // The size passed counts floats, not vertices, so 4 vertices make 12 position elements and
        // 16 colour elements.
        bo.set_data((int)arr.size(), arr.data(), GL_STATIC_DRAW);
        // With the shared program the Attr_t value itself is the input location, so position is 0
        // and colour is 3; reordering the enum would break that match. With a caller's program, a
        // negative location leaves the attribute out.
        const int loc = _use_int_shader ? a : _attrs_index[a];
        if (loc >= 0) _vaos[m][k]->record_attr(bo.get_id(), loc, _curr_attrs[a].size);
    }
    // Leave no object bound that client-array drawing elsewhere would edit.
    glBindVertexArray(0);

    if (draw) {
        // The program must be current before draw_buffer(), which does not select one itself. A
        // caller's program is left as it is, so there is nothing to restore for it.
        begin_shader();
        draw_buffer((Mode_t)m, k);
        if (_use_int_shader) end_shader();
    }
    _curr_mode = MODE_NONE;
}

// -----------------------------------------------------------------------------

std::vector<int> GlDirect_draw::covered_modes() const
{
    // Valid only during an update, while _curr_mode is MODE_ALL or a real list index; MODE_NONE
    // would give an index past the lists.
    std::vector<int> modes;
    if (_curr_mode == MODE_ALL) {
        for (int m = 0; m < MODE_SIZE; ++m)
            modes.push_back(m);
    } else {
        modes.push_back(_curr_mode);
    }
    return modes;
}

void GlDirect_draw::begin_update(GLenum mode)
{
    GLDD_REFUSE_UNLESS((!_is_begin), k_msg_in_begin);
    GLDD_REFUSE_UNLESS((!_is_update), k_msg_imbricated_update);
    _is_update = true;

    // GL_POINTS has the value 0, so points cannot be selected alone. Quads closed by end() are
    // found under GL_TRIANGLES, and quad strips under GL_TRIANGLE_STRIP.
    if (mode == 0) {
        _curr_mode = MODE_ALL;
    } else {
        std::map<GLenum, Mode_t>::const_iterator it = _gl_mode_to_our.find(mode);
        GLDD_REFUSE_UNLESS((it != _gl_mode_to_our.end()), k_msg_bad_mode);
        _curr_mode = it->second;
    }

    for (int a = 0; a < ATTR_SIZE; ++a) {
        for (int mode_idx : covered_modes()) {
            for (size_t k = 0; k < _gpu_buffers[a][mode_idx].size(); ++k) {
                const GlBuffer_obj& bo = *_gpu_buffers[a][mode_idx][k];
                // An empty batch has nothing to update and cannot be mapped.
                if (bo.size() <= 0) continue;
                float* m = nullptr;
                // A mapping belongs to the buffer, not to the binding, so all of them stay mapped
                // together although each call binds another buffer. Vertices that set() does not
                // touch keep their contents.
                bo.map_to(m, GL_WRITE_ONLY);
                assert(m != 0);
                _gpu_maps[a][mode_idx][k] = m;
            }
        }
    }
}

bool GlDirect_draw::is_valid(const Attr_id& v) const
{
    if (v.mode_t < 0 || v.mode_t >= MODE_SIZE) return false;
    const std::vector<std::vector<float>>& batches = _cpu_buffers[ATTR_POSITION][v.mode_t];
    if (v.buff_t < 0 || v.buff_t >= (int)batches.size()) return false;
    // Positions have 3 floats per vertex: a batch of 12 floats has 4 vertices, and indices 0 to 3
    // are valid.
    const int nb_verts = (int)batches[v.buff_t].size() / 3;
    return v.vert_t >= 0 && v.vert_t < nb_verts;
}

void GlDirect_draw::set(const Attr_id& v, Attr_t attr, GLfloat x, GLfloat y, GLfloat z, GLfloat w)
{
    GLDD_REFUSE_UNLESS((!_is_begin), k_msg_in_begin);
    GLDD_REFUSE_UNLESS((_is_update),
                       "ERROR: set() must be called between begin_update() end_update() calls");
    GLDD_REFUSE_UNLESS((_curr_mode == MODE_ALL || v.mode_t == _curr_mode),
                       "ERROR: trying to update an attribute with a drawing mode different from "
                       "the current one.");
    // A handle from a converted quads batch or from before a clear() names no vertex.
    GLDD_REFUSE_UNLESS((is_valid(v)),
                       "ERROR: set() was given a vertex that does not exist (converted batch or "
                       "cleared since ?)");
    assert(attr == ATTR_ALL || (attr >= 0 && attr < ATTR_SIZE));

    int first = attr, end = attr + 1;
    // ATTR_ALL takes x, y, z as the position, ignores w, and writes the current normal, texture
    // coordinate and colour along with it. These must be set by their own calls beforehand.
    if (attr == ATTR_ALL) {
        float* p = _curr_attrs[ATTR_POSITION].val;
        p[0] = x;
        p[1] = y;
        p[2] = z;
        p[3] = 1.f;
        first = 0;
        end = ATTR_SIZE;
    } else {
        // The value also becomes the current one, so vertices recorded later receive it until it
        // is replaced.
        float* c = _curr_attrs[attr].val;
        c[0] = x;
        c[1] = y;
        c[2] = z;
        c[3] = w;
    }

    for (int attr_t = first; attr_t < end; ++attr_t) {
        // A null pointer means that the batch was not mapped by begin_update().
        assert(_gpu_maps[attr_t][v.mode_t][v.buff_t] != 0);
        const int n = _curr_attrs[attr_t].size;
        // The handle's vertex index is scaled by the component count: the colour of vertex 5
        // starts at float 20, its position at float 15. Only the mapped buffer is written; the CPU
        // arrays keep the recorded values.
        float* dst = _gpu_maps[attr_t][v.mode_t][v.buff_t] + n * v.vert_t;
        for (int i = 0; i < n; ++i)
            dst[i] = _curr_attrs[attr_t].val[i];
    }
}

void GlDirect_draw::end_update()
{
    GLDD_REFUSE_UNLESS((!_is_begin), k_msg_in_begin);
    GLDD_REFUSE_UNLESS((_is_update), k_msg_imbricated_update);
    _is_update = false;

    // Must cover the same modes as begin_update(), since OpenGL does not allow drawing from a
    // buffer that is still mapped this way.
    for (int mode_idx : covered_modes()) {
        for (int a = 0; a < ATTR_SIZE; ++a) {
            for (size_t k = 0; k < _gpu_buffers[a][mode_idx].size(); ++k) {
                if (!_gpu_maps[a][mode_idx][k]) continue; // empty batch, never mapped
                _gpu_buffers[a][mode_idx][k]->unmap();
                _gpu_maps[a][mode_idx][k] = nullptr;
            }
        }
    }
    // unmap() leaves its buffer bound, so the target is released once after the loops.
    glAssert(glBindBuffer(GL_ARRAY_BUFFER, 0));
    // Reset last, because covered_modes() reads it in the loop above.
    _curr_mode = MODE_NONE;
}

// -----------------------------------------------------------------------------

void GlDirect_draw::draw()
{
    GLDD_REFUSE_UNLESS((!_is_begin), "ERROR: can't draw inside begin() end() calls");
    GLDD_REFUSE_UNLESS((!_is_update), k_msg_in_update);

    // One program selection serves all batches. They are drawn by mode in the order of Mode_t, and
    // within a mode in list order, not in the overall order of the begin() calls.
    begin_shader();
    for (int m = 0; m < MODE_SIZE; ++m)
        for (int k = 0; k < (int)_vaos[m].size(); ++k)
            draw_buffer((Mode_t)m, k);
    if (_use_int_shader) end_shader();
}

void GlDirect_draw::draw_buffer(Mode_t mode, int batch)
{
    assert(mode >= 0 && mode < MODE_SIZE);
    assert(batch >= 0 && batch < (int)_vaos[mode].size());
    // The buffer has size 0 until end() uploads vertices, so a batch without any is skipped before
    // its vertex-array object is bound.
    if (_gpu_buffers[ATTR_POSITION][mode][batch]->size() <= 0) {
        std::cerr << "WARNING: empty vbo, maybe you didn't put"
                  << " a vertex3f() between begin() end() calls" << std::endl;
        return;
    }
    GLDD_REFUSE_UNLESS(
        (_is_mat_set || !_use_int_shader),
        "ERROR: you forgot to setup your transformation matrices with set_matrix().");

    _vaos[mode][batch]->bind();
    const int size_comp = _curr_attrs[ATTR_POSITION].size;
    // The count comes from the CPU array, which must therefore stay as long as the batch: 36
    // floats make 12 vertices.
    const int nb_elts = (int)_cpu_buffers[ATTR_POSITION][mode][batch].size();
    assert(nb_elts % size_comp == 0);
    const GLenum gl_mode = our_mode_to_gl_mode(mode);
    const int nb_verts = nb_elts / size_comp;
    glAssert(glDrawArrays(gl_mode, 0, nb_verts));
    glBindVertexArray(0);
}

GLenum GlDirect_draw::our_mode_to_gl_mode(Mode_t mode) const
{
    // Searches the map by value; each mode occurs once. MODE_ALL and MODE_NONE have no entry and
    // give the all-ones value.
    for (const auto& pair : _gl_mode_to_our)
        if (pair.second == mode) return pair.first;
    return (GLenum)-1;
}

void GlDirect_draw::clear()
{
    // All parallel lists are emptied together. Destroying the owning pointers deletes the OpenGL
    // objects, so their context must be current.
    for (int a = 0; a < ATTR_SIZE; ++a) {
        for (int m = 0; m < MODE_SIZE; ++m) {
            _gpu_buffers[a][m].clear();
            _gpu_maps[a][m].clear();
            _cpu_buffers[a][m].clear();
        }
    }
    for (int m = 0; m < MODE_SIZE; ++m)
        _vaos[m].clear();
}

GLuint GlDirect_draw::vao_id(Mode_t mode, int batch) const
{
    // An index past the list throws std::out_of_range; the mode is not checked.
    return _vaos[mode].at(batch)->_id;
}

// -----------------------------------------------------------------------------
// Shared phong program

void GlDirect_draw::init_shader()
{
    Shader_dd::init();
}

void GlDirect_draw::erase_shader()
{
    Shader_dd::clear();
}

void GlDirect_draw::begin_shader()
{
    if (_use_int_shader) {
        // Read before use() replaces the current program, so that end_shader() can bring it back.
        glAssert(glGetIntegerv(GL_CURRENT_PROGRAM, &_prev_shader));
        Shader_prog* sh = Shader_dd::phong_shader;
        assert(sh != nullptr);
        sh->use();
        // Uniform values stay in the shared program and another instance may have changed them, so
        // they are set again each time, including the lighting flag of this object.
        sh->set_uniform("materialKd", 1.f, 1.f, 1.f);
        sh->set_uniform("materialKs", 0.f, 0.f, 0.f);
        sh->set_uniform("materialNs", 1.f);
        sh->set_uniform("lightColor", 1.f, 1.f, 1.f);
        sh->set_uniform("is_lighting", _is_lighting ? 1 : 0);
    } else {
        // The caller must have made its own program current; this branch only checks that
        // positions have an input location.
        GLDD_REFUSE_UNLESS((_attrs_index[ATTR_POSITION] > -1),
                           "ERROR: you forgot to setup the attribute index for the custom shader");
    }
}

void GlDirect_draw::end_shader()
{
    // clang-format off
    if (_use_int_shader && _prev_shader >= 0) glAssert(glUseProgram( _prev_shader ));
    // clang-format on
}

void GlDirect_draw::set_matrix(const float* modelview, const float* projection)
{
    // Computes projection * modelview with column-major storage, where row r of column c is at 4 *
    // c + r. The translation in x, mvp[12], is the sum over k of projection[4 * k] * modelview[12
    // + k].
    float mvp[16];
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            float s = 0.f;
            for (int k = 0; k < 4; ++k)
                s += projection[4 * k + r] * modelview[4 * c + k];
            mvp[4 * c + r] = s;
        }
    }

    // A singular model-view has no inverse: keep the previous normal matrix then.
    float inv[16];
    // The swapped indices transpose the inverse. The inverse transpose keeps normals perpendicular
    // to surfaces under uneven scaling: a scale of 2 along x multiplies the x of a normal by 0.5.
    if (Transfo::invert_4x4(modelview, inv)) {
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r)
                _normal_matrix[4 * c + r] = inv[4 * r + c];
    }

    // Uniforms are set on the current program, so the shared one is made current for the calls
    // below and the caller's is put back afterwards.
    GLint sh_id = 0;
    glAssert(glGetIntegerv(GL_CURRENT_PROGRAM, &sh_id));
    Shader_prog* sh = Shader_dd::phong_shader;
    assert(sh != nullptr);
    sh->use();
    // The matrices are stored in the shared program, so the latest call on any instance applies to
    // all of them. The flag set at the end is per object, however, so each instance drawing with
    // that program needs a call of its own.
    sh->set_mat4x4("MVP", mvp, 1, false);
    sh->set_mat4x4("normalMatrix", _normal_matrix, 1, false);
    sh->set_mat4x4("modelViewMatrix", modelview, 1, false);
    sh->set_mat4x4("projectionMatrix", projection, 1, false);
    // clang-format off
    if (sh_id >= 0) glAssert(glUseProgram( sh_id ));
    // clang-format on
    _is_mat_set = true;
}

// -----------------------------------------------------------------------------
// Conversions

void GlDirect_draw::convert_prim(int batch, Mode_t from, Mode_t to, Conv_fn fn)
{
    assert(batch >= 0 && batch < (int)_vaos[from].size());
    // Every attribute goes through the same conversion with its own component count, which keeps
    // the vertex counts equal across the four arrays.
    for (int a = 0; a < ATTR_SIZE; ++a) {
        std::vector<float> out;
        fn(_curr_attrs[a].size, _cpu_buffers[a][from][batch], out);
        // Erasing moves later batches of the source mode down by one, which changes the index
        // their handles need. end() converts the last batch, so nothing shifts there.
        _cpu_buffers[a][from].erase(_cpu_buffers[a][from].begin() + batch);
        _cpu_buffers[a][to].push_back(std::move(out));

        _gpu_buffers[a][from].erase(_gpu_buffers[a][from].begin() + batch);
        _gpu_maps[a][from].erase(_gpu_maps[a][from].begin() + batch);
        // The replacement buffer has no storage and the new vertex-array object no attributes;
        // end() fills both after the conversion.
        _gpu_buffers[a][to].push_back(std::make_unique<GlBuffer_obj>(GL_ARRAY_BUFFER));
        _gpu_maps[a][to].push_back(nullptr);
    }
    _vaos[from].erase(_vaos[from].begin() + batch);
    _vaos[to].push_back(std::make_unique<GlVao>());
}

void GlDirect_draw::convert_to_triangles(int batch)
{
    convert_prim(batch, QUADS, TRIANGLES, Prim_conversion::quads_to_tris);
}

void GlDirect_draw::convert_to_triangle_strip(int batch)
{
    convert_prim(batch, QUAD_STRIP, TRIANGLE_STRIP, Prim_conversion::quad_strip_to_tri_strip);
}

void GlDirect_draw::update_normals(Mode_t mode, const std::vector<float>& positions,
                                   std::vector<float>& normals)
{
    using namespace Prim_conversion;
    // end() passes only the three triangle modes; the quad cases serve direct calls with
    // unconverted data. Points and lines have no face, so their normals stay as given.
    switch (mode) {
    case TRIANGLE_FAN:
        update_normals_triangle_fan(positions, normals, _last_is_provoking);
        break;
    case TRIANGLES:
        update_normals_triangles(positions, normals, _last_is_provoking);
        break;
    case TRIANGLE_STRIP:
        update_normals_triangle_strip(positions, normals, _last_is_provoking);
        break;
    case QUADS:
        update_normals_quads(positions, normals, _last_is_provoking);
        break;
    case QUAD_STRIP:
        update_normals_quad_strip(positions, normals, _last_is_provoking);
        break;
    default:
        break;
    }
}
