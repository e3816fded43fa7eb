/*
 * Draws small squares into an offscreen target with Mesh_renderer::draw and checks the pixel at
 * the centre along with the GL state left behind. Meshes are described by hand as
 * Loader::Abs_mesh, turned into a Mesh by build(), and lit by one head-on light, so expected
 * colours follow directly from the material numbers. The phong programs live in the global
 * g_phong_list, built once for the suite and shared by its tests. A test creates its target first,
 * sets the light, then draws and reads back.
 */
#include "rendering/mesh_renderer.hpp"

#include "meshes/mesh_gl_fixture.hpp"
#include "meshes/obj_mesh.hpp"
#include "rendering/phong_programs.hpp"
#include "global.hpp"
#include "utils/gl_utils/shader.hpp"
#include "utils/gl_utils/shader_prog.hpp"

#include <QColor>
#include <QImage>
#include <QTemporaryDir>

#include <memory>

using namespace Mesh_gl_fixture;

namespace {

/// The four phong variants built from the project's shader files by the start-up's own step.
void build_phong_programs()
{
    // The global folder points at the project's shaders only while the programs are built, then
    // goes back to the relative path.
    g_shaders_dir = QV_SHADERS_DIR;
    init_phong_shaders();
    g_shaders_dir = "./shaders";
}

void delete_phong_programs()
{
    // Erasing must also null the list entries, otherwise later code in this process could reach
    // deleted programs.
    erase_shaders();
    for (Shader_prog* p : g_phong_list)
        EXPECT_EQ(p, nullptr);
}

/// Light 0 straight along -z onto the square, diffuse only; no ambient.
void set_light(float model_ambient = 0.f)
{
    // The fourth position component is 0, which makes the light directional. GL transforms the
    // position by the modelview matrix current at this call, so the tests set the light after
    // creating their target.
    const float pos[4] = {0, 0, 1, 0}, white[4] = {1, 1, 1, 1}, black[4] = {0, 0, 0, 1};
    const float ambient[4] = {model_ambient, model_ambient, model_ambient, 1};
    glLightfv(GL_LIGHT0, GL_POSITION, pos);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
    glLightfv(GL_LIGHT0, GL_SPECULAR, black);
    glLightfv(GL_LIGHT0, GL_AMBIENT, black);
    // GL's own default model ambient is 0.2 per channel, which would brighten every expected
    // colour if it were not replaced here.
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
}

// Sets only the diffuse colour and the transmission; a tf below 1 is how the tests ask for a
// translucent group.
Loader::Material material(float r, float g, float b, float tf = 1.f)
{
    Loader::Material m;
    m.Kd[0] = r;
    m.Kd[1] = g;
    m.Kd[2] = b;
    for (float& t : m.Tf)
        t = tf;
    return m;
}

/// The square with one group over both triangles using material 0.
Loader::Abs_mesh square_with(const Loader::Material& mat)
{
    Loader::Abs_mesh abs = square();
    abs._materials = {mat};
    Loader::Group g;
    g.end_face = 2;
    // Each entry is material index, first face and end face, the end being exclusive: {0, 0, 2}
    // gives faces 0 and 1 material 0.
    g.assigned_mats = {{0, 0, 2}};
    abs._groups = {g};
    return abs;
}

// Text printed while loading is captured and dropped. A failed load is reported with EXPECT,
// because ASSERT needs a function returning void, so the mesh is returned even then.
std::unique_ptr<Mesh> build(const Loader::Abs_mesh& abs)
{
    std::unique_ptr<Mesh> mesh(new Mesh());
    testing::internal::CaptureStdout();
    const bool ok = mesh->load(abs);
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(ok);
    return mesh;
}

// An inactive name has location -1; the query then writes nothing and the result stays -1, while
// the GL error it raises is picked up by TearDown.
GLint uniform_value(const Shader_prog* prog, const char* name)
{
    GLint v = -1;
    glGetUniformiv(prog->_id, glGetUniformLocation(prog->_id, name), &v);
    return v;
}

class Mesh_renderer_test : public testing::Test
{
protected:
    static void SetUpTestSuite() { build_phong_programs(); }
    static void TearDownTestSuite() { delete_phong_programs(); }

    // Runs after the test body's locals are destroyed, so GL errors raised while meshes and
    // targets are released count as well.
    void TearDown() override
    {
        EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
        EXPECT_EQ(Shader_prog::currently_used(), 0);
    }
};

} // namespace

TEST_F(Mesh_renderer_test, phong_variants_link)
{
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(g_phong_list[i]->get_status(), 1) << i;
}

TEST_F(Mesh_renderer_test, empty_mesh_draws_nothing)
{
    Mesh mesh;
    Offscreen target;
    Mesh_renderer::draw(mesh, mesh._vbo, mesh._normals_bo, true);
    // Alpha 0 means the cleared pixel was not touched; an opaque square would leave 255.
    EXPECT_EQ(target.centre()[3], 0);
}

TEST_F(Mesh_renderer_test, without_materials_the_callers_material_applies)
{
    // The mesh's own material is red, so a red pixel would show that the false flag was ignored.
    const std::unique_ptr<Mesh> mesh = build(square_with(material(1, 0, 0)));
    Offscreen target;
    set_light();
    Mesh::Material caller;
    caller.Ka[0] = caller.Ka[1] = caller.Ka[2] = 0.f;
    caller.Kd[0] = 0.f;
    caller.Kd[1] = 1.f;
    caller.Kd[2] = 0.f;
    caller.setup_opengl_materials();
    // Material flag false: variant 0 with the caller's (green) material.
    Mesh_renderer::draw(*mesh, mesh->_vbo, mesh->_normals_bo, false);
    expect_pixel(target.centre(), {0, 255, 0, 255});
}

TEST_F(Mesh_renderer_test, group_colour_reaches_the_pixel)
{
    const std::unique_ptr<Mesh> mesh = build(square_with(material(0.2f, 0.4f, 1.f)));
    Offscreen target;
    set_light();
    glColor4f(1, 0, 0, 1); // must not replace the group's colour
    Mesh_renderer::draw(*mesh, mesh->_vbo, mesh->_normals_bo, true);
    // With the light along the normal the diffuse factor is 1, leaving Kd times 255: 0.2 gives 51,
    // 0.4 gives 102.
    expect_pixel(target.centre(), {51, 102, 255, 255});
    EXPECT_EQ(get_int(GL_ARRAY_BUFFER_BINDING), 0);
    EXPECT_EQ(get_int(GL_ELEMENT_ARRAY_BUFFER_BINDING), 0);
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
    EXPECT_FALSE(glIsEnabled(GL_NORMAL_ARRAY));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_COORD_ARRAY));
}

TEST_F(Mesh_renderer_test, bump_material_binds_both_maps)
{
    QTemporaryDir dir;
    QImage kd(4, 4, QImage::Format_ARGB32);
    kd.fill(QColor(255, 128, 0));
    ASSERT_TRUE(kd.save(dir.path() + "/kd.png"));
    QImage bump(4, 4, QImage::Format_ARGB32);
    bump.fill(QColor(128, 128, 128)); // flat: the normal is not tilted
    ASSERT_TRUE(bump.save(dir.path() + "/bump.png"));

    Loader::Material mat = material(1, 1, 1);
    mat.map_Kd = "kd.png";
    mat.map_Bump = "bump.png";
    Loader::Abs_mesh abs = square_with(mat);
    // The map names carry no folder; the mesh path supplies it, trailing slash included.
    abs._mesh_path = dir.path().toStdString() + "/";
    const std::unique_ptr<Mesh> mesh = build(abs);
    ASSERT_NE(mesh->_materials[0].map_Bump, nullptr);

    Offscreen target;
    set_light();
    // Unit 2 differs from the default unit 0 and from units 3 and 5 used by the maps, so a unit
    // left switched by the drawing cannot pass for the restored one.
    glActiveTexture(GL_TEXTURE2);
    Mesh_renderer::draw(*mesh, mesh->_vbo, mesh->_normals_bo, true);
    EXPECT_EQ(get_int(GL_ACTIVE_TEXTURE), GL_TEXTURE2); // the caller's unit is back
    glActiveTexture(GL_TEXTURE0);

    EXPECT_EQ(uniform_value(g_phong_list[2], "map_Kd"), 3);
    EXPECT_EQ(uniform_value(g_phong_list[2], "map_Bump"), 5);
    const GLint tangent = glGetAttribLocation(g_phong_list[2]->_id, "attr_Tangent");
    ASSERT_NE(tangent, -1);
    // Starts at 1 so that a query that writes nothing cannot look like a disabled array.
    GLint enabled = 1;
    glGetVertexAttribiv(tangent, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
    EXPECT_EQ(enabled, 0);
    expect_pixel(target.centre(), {255, 128, 0, 255}, 3);
}

TEST_F(Mesh_renderer_test, diffuse_map_alone_uses_variant_1)
{
    QTemporaryDir dir;
    QImage kd(2, 2, QImage::Format_ARGB32);
    kd.fill(QColor(0, 255, 255));
    ASSERT_TRUE(kd.save(dir.path() + "/kd.png"));
    Loader::Material mat = material(1, 0.5f, 1);
    mat.map_Kd = "kd.png";
    Loader::Abs_mesh abs = square_with(mat);
    abs._mesh_path = dir.path().toStdString() + "/";
    const std::unique_ptr<Mesh> mesh = build(abs);

    Offscreen target;
    set_light();
    Mesh_renderer::draw(*mesh, mesh->_vbo, mesh->_normals_bo, true);
    EXPECT_EQ(uniform_value(g_phong_list[1], "map_Kd"), 3);
    // Texture times Kd, channel by channel: 0 × 1, 255 × 0.5 and 255 × 1 give (0, 128, 255).
    expect_pixel(target.centre(), {0, 128, 255, 255}, 3);

    // A variant that did not link falls back to variant 0: the untextured colour.
    Shader_prog* const linked = g_phong_list[1];
    Shader_prog unlinked;
    g_phong_list[1] = &unlinked;
    // Without clearing, the pixel of the first draw could be mistaken for the result of the
    // second.
    target.clear();
    Mesh_renderer::draw(*mesh, mesh->_vbo, mesh->_normals_bo, true);
    g_phong_list[1] = linked;
    expect_pixel(target.centre(), {255, 128, 255, 255}, 3);
}

TEST_F(Mesh_renderer_test, translucent_group_is_drawn_once_per_face_side)
{
    // With ambient light only, front and back faces give the same colour:
    // each face drawn exactly once over black gives half intensity.
    for (bool back_facing : {false, true}) {
        SCOPED_TRACE(back_facing);
        Loader::Material mat = material(1, 1, 1, 0.5f);
        for (int k = 0; k < 3; ++k)
            mat.Ka[k] = 1.f;
        Loader::Abs_mesh abs = square_with(mat);
        if (back_facing)
            for (Loader::Tri_face& f : abs._triangles)
                std::swap(f.v[1], f.v[2]);
        const std::unique_ptr<Mesh> mesh = build(abs);

        Offscreen target;
        set_light(1.f);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        Mesh_renderer::draw(*mesh, mesh->_vbo, mesh->_normals_bo, true);
        // One layer at alpha 0.5 over black gives 255 × 0.5 = 128, and alpha 0.5 × 0.5 = 0.25, or
        // 64. A second layer would raise the colour to 0.75, about 191.
        expect_pixel(target.centre(), {128, 128, 128, 64}, 3);
        EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
        EXPECT_FALSE(glIsEnabled(GL_BLEND));
        EXPECT_EQ(get_int(GL_CULL_FACE_MODE), GL_BACK);
    }
}

TEST_F(Mesh_renderer_test, translucent_groups_are_drawn_after_opaque_ones)
{
    // Two squares over each other: the translucent green one comes first in
    // the file, the opaque red one second; green must still end on top.
    Loader::Abs_mesh abs = square();
    // Faces 2 and 3 repeat faces 0 and 1, so both materials cover exactly the same pixels.
    abs._triangles.push_back(abs._triangles[0]);
    abs._triangles.push_back(abs._triangles[1]);
    abs._materials = {material(0, 1, 0, 0.5f), material(1, 0, 0)};
    for (Loader::Material& m : abs._materials)
        for (int k = 0; k < 3; ++k)
            m.Ka[k] = 0.f;
    Loader::Group g;
    g.end_face = 4;
    g.assigned_mats = {{0, 0, 2}, {1, 2, 4}};
    abs._groups = {g};
    const std::unique_ptr<Mesh> mesh = build(abs);

    Offscreen target;
    set_light();
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    Mesh_renderer::draw(*mesh, mesh->_vbo, mesh->_normals_bo, true);
    const std::array<int, 4> px = target.centre();
    // Red first, then the green square once (its front faces, in the back-culled pass).
    EXPECT_NEAR(px[0], 128, 3);
    // Half of the red remains under half of the green: (128, 128, 0). Drawn in file order, the
    // opaque red would cover the green and give (255, 0, 0).
    EXPECT_NEAR(px[1], 128, 3);
    EXPECT_NEAR(px[2], 0, 3);
}

TEST_F(Mesh_renderer_test, enable_states_are_restored)
{
    const std::unique_ptr<Mesh> mesh = build(square_with(material(1, 1, 1, 0.5f)));
    const GLenum caps[] = {GL_TEXTURE_2D, GL_BLEND, GL_COLOR_MATERIAL, GL_CULL_FACE};
    // Both starting values are needed: a drawer that simply switched everything off at the end
    // would pass the first round and fail the second.
    for (bool initially : {false, true}) {
        SCOPED_TRACE(initially);
        Offscreen target;
        for (GLenum c : caps)
            initially ? glEnable(c) : glDisable(c);
        Mesh_renderer::draw(*mesh, mesh->_vbo, mesh->_normals_bo, true);
        for (GLenum c : caps)
            EXPECT_EQ(glIsEnabled(c), initially ? GL_TRUE : GL_FALSE) << c;
        // Leaves the capabilities off for the tests that follow.
        for (GLenum c : caps)
            glDisable(c);
    }
}

TEST_F(Mesh_renderer_test, mesh_object_material_path)
{
    // Outside the peeled mode the object draws through the drawer with the
    // default material: diffuse (0.8, 0.5, 0), opaque.
    Obj_mesh obj;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(obj.load(square_with(material(0, 0, 1))));
    testing::internal::GetCapturedStdout();
    obj._render_mode = EObj::PLAIN;
    Offscreen target;
    set_light();
    // The switch is static, shared by all objects. No ASSERT stands between here and the restoring
    // line, so a failed check cannot skip it.
    const bool saved = Obj::_use_shader;
    Obj::_use_shader = true;
    obj.draw();
    // 0.8 × 255 = 204 and 0.5 × 255 rounds to 128; the mesh's blue must not show yet.
    expect_pixel(target.centre(), {204, 128, 0, 255});
    obj._flags |= EObj::USE_MATERIALS; // now the mesh's own (blue) material
    target.clear();
    obj.draw();
    expect_pixel(target.centre(), {0, 0, 255, 255});
    Obj::_use_shader = saved;
}
