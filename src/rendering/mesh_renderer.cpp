/*
 * Draws a mesh group by group, one group being a run of triangles that share a material. draw()
 * sets up the fixed-function arrays, calls shader_setup() when the material changes, issues the
 * indexed draws and then undoes its state. Programs come from g_phong_list, chosen by which maps
 * the material has, with variant 0 as the fallback. Meshes without materials take a shorter path
 * through the mesh's own drawing routine.
 */
#include "rendering/mesh_renderer.hpp"

#include "rendering/phong_programs.hpp"
#include "utils/gl_utils/glassert.hpp"
#include "utils/gl_utils/glsave.hpp"
#include "utils/gl_utils/gltex2d.hpp"
#include "utils/gl_utils/shader_prog.hpp"

namespace Mesh_renderer {

namespace {

// A program object can exist without having linked, so a non-null handle alone is not enough to
// draw with it.
bool is_usable(const Shader_prog* prog)
{
    return prog != nullptr && prog->get_status() == 1;
}

/// Makes phong variant 'idx' current; a variant that is missing or did not
/// link falls back to variant 0 (and to no program when that one failed too).
/// Returns the program made current, or null.
Shader_prog* use_variant(int idx)
{
    Shader_prog* prog = is_usable(g_phong_list[idx]) ? g_phong_list[idx] : g_phong_list[0];
    if (!is_usable(prog)) {
        Shader_prog::unuse();
        return nullptr;
    }
    prog->use();
    return prog;
}

// starting_idx and nb_face count triangles, while OpenGL wants an index count and a byte offset.
// With starting_idx 10 and nb_face 4, it draws 12 indices from byte 10*3*4 = 120. The offset is
// relative to the bound element buffer, so mesh._index_bo_tri must be bound first.
void draw_group(const Mesh::Mat_grp& grp)
{
    // clang-format off
    glAssert(glDrawElements(GL_TRIANGLES, grp.nb_face * 3, GL_UNSIGNED_INT, (GLvoid*)(0+grp.starting_idx*3*sizeof(int))));
    // clang-format on
}

} // namespace

// tangent_attr is written only on the bump-mapped path and otherwise keeps the caller's value, so
// the caller must initialise it.
void shader_setup(const Mesh& mesh, Mesh::Material mat, int& tangent_attr)
{
    if (!mesh._has_tex_coords || mat.map_Kd == nullptr) {
        use_variant(0);
        return;
    }
    const int variant = mat.map_Bump != nullptr ? 2 : 1;
    Shader_prog* prog = use_variant(variant);
    if (prog != g_phong_list[variant]) return; // fell back: an untextured program

    glActiveTexture(GL_TEXTURE0 + Tex_units::KD);
    mat.map_Kd->bind();
    prog->set_uniform("map_Kd", Tex_units::KD);
    if (variant == 1) return;

    tangent_attr = prog->get_attribute_location("attr_Tangent");
    // A location of -1 means the linked program has no such active attribute; there is then no
    // array to enable.
    if (tangent_attr != -1) {
        glAssert(glEnableVertexAttribArray(tangent_attr));
        // glVertexAttribPointer records the buffer bound at the time of the call, so the tangent
        // buffer has to be bound just before it.
        mesh._tangents_bo.bind();
        glAssert(glVertexAttribPointer(tangent_attr, 3, GL_FLOAT, 0, 0, 0));
    }
    glActiveTexture(GL_TEXTURE0 + Tex_units::BUMP);
    mat.map_Bump->bind();
    prog->set_uniform("map_Bump", Tex_units::BUMP);
}

void enable_client_state(const Mesh& mesh, const GlBuffer_obj& vbo, const GlBuffer_obj& normals_bo)
{
    glAssert(glEnableClientState(GL_VERTEX_ARRAY));
    vbo.bind();
    glAssert(glVertexPointer(3, GL_FLOAT, 0, 0));

    assert(mesh.has_normals());
    // Each gl*Pointer call captures the current array buffer, hence the bind before each one; the
    // 0 is an offset into that buffer.
    normals_bo.bind();
    glAssert(glEnableClientState(GL_NORMAL_ARRAY));
    glAssert(glNormalPointer(GL_FLOAT, 0, 0));

    GLEnabledSave save_color_mat(GL_COLOR_MATERIAL, true, true);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);

    if (mesh._has_tex_coords) {
        glAssert(glEnableClientState(GL_TEXTURE_COORD_ARRAY));
        mesh._tex_bo.bind();
        glAssert(glTexCoordPointer(2, GL_FLOAT, 0, 0));
    }
}

void disable_client_state(const Mesh& mesh)
{
    // With no buffer bound, the pointer calls below store null pointers instead of offset 0 in the
    // last buffer, so the arrays keep no reference to the mesh's buffers.
    glAssert(glBindBuffer(GL_ARRAY_BUFFER, 0));
    glAssert(glVertexPointer(3, GL_FLOAT, 0, 0));
    glAssert(glNormalPointer(GL_FLOAT, 0, 0));
    glAssert(glDisableClientState(GL_VERTEX_ARRAY));
    glAssert(glDisableClientState(GL_NORMAL_ARRAY));
    if (mesh._has_tex_coords) {
        glAssert(glTexCoordPointer(2, GL_FLOAT, 0, 0));
        glAssert(glDisableClientState(GL_TEXTURE_COORD_ARRAY));
    }
}

void draw(const Mesh& mesh, const GlBuffer_obj& vbo, const GlBuffer_obj& normals_bo,
          bool use_materials)
{
    // An empty mesh leaves before any OpenGL state is touched.
    if (mesh._nb_vert == 0) return;

    if (!mesh._has_materials || !use_materials) {
        use_variant(0);
        mesh.draw_using_buffer_object(vbo, normals_bo, mesh._color_bo, false);
        Shader_prog::unuse();
        return;
    }

    // Set up. The texture unit is saved first and put back before the other
    // savers, whose states (GL_TEXTURE_2D) belong to the caller's unit.
    GLint caller_unit = GL_TEXTURE0;
    glAssert(glGetIntegerv(GL_ACTIVE_TEXTURE, &caller_unit));
    GLActiveTexUnitSave save_unit(caller_unit);
    enable_client_state(mesh, vbo, normals_bo);
    GLEnabledSave save_tex2d(GL_TEXTURE_2D, true, mesh._has_tex_coords);
    GLEnabledSave save_blend(GL_BLEND);
    // Colour material off: each group's own Ka, Kd and alpha must reach the
    // shaders through the material state, not be overwritten by the current colour.
    GLEnabledSave save_color_mat(GL_COLOR_MATERIAL, true, false);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    int tangent_attr = -1;
    glColor4f(1.f, 1.f, 1.f, 1.f);
    mesh._index_bo_tri.bind();

    // Group indices are at least 0, so -1 matches none and the first group sets up its material.
    // Groups with materials 0, 0, 1 cause two set-ups; sorting groups by material keeps that
    // number low.
    int current_mat = -1;
    bool translucent = false;
    for (const Mesh::Mat_grp& grp : mesh._mat_grps_tri) {
        assert(grp.mat_idx >= 0 && grp.mat_idx < (int)mesh._materials.size());
        if (grp.mat_idx != current_mat) {
            Mesh::Material mat = mesh._materials[grp.mat_idx];
            mat.setup_opengl_materials();
            // Kept outside the loop body because the following groups of the same material skip
            // this block and still need the answer.
            translucent = Mesh_regroup::is_translucent(mat.Tf);
            shader_setup(mesh, mat, tangent_attr);
            current_mat = grp.mat_idx;
        }
        if (translucent) {
            // Culling front faces first leaves the back faces, which lie behind and must be in the
            // frame before the front faces blend over them. The saver's scope ends with this
            // branch, so the culling switch is put back before the next group.
            GLEnabledSave save_cull(GL_CULL_FACE, true, true);
            glCullFace(GL_FRONT);
            draw_group(grp);
            glCullFace(GL_BACK);
            draw_group(grp);
        } else {
            draw_group(grp);
        }
    }

    // Tear down.
    mesh._index_bo_tri.unbind();
    Shader_prog::unuse();
    disable_client_state(mesh);
    GlTex2D::unbind();
    // Only variant 2 sets this location, so one disable is enough however many bump-mapped groups
    // were drawn.
    if (tangent_attr != -1) glAssert(glDisableVertexAttribArray(tangent_attr));
    save_unit.restore();
    save_color_mat.restore();
    save_blend.restore();
    save_tex2d.restore();
}

} // namespace Mesh_renderer
