/*
 * Builds and releases the shared GLSL programs. Ownership lies in the Start_up_programs set, while
 * the global pointers are plain handles that each builder repoints after storing a program.
 * load_shaders() starts from a fresh set and finishes with init_phong_shaders(), which compiles
 * the same three phong files four times with different defines. When the set is destroyed, its
 * destructor clears the handles that still refer to it.
 */
#include "rendering/phong_programs.hpp"

#include "global.hpp"
#include "utils/gl_utils/geometry_shader_params.hpp"
#include "utils/gl_utils/glassert.hpp"
#include "utils/gl_utils/shader.hpp"
#include "utils/gl_utils/shader_prog.hpp"

#include <utility>
#include <vector>

Shader_prog* g_phong_list[4] = {nullptr, nullptr, nullptr, nullptr};
Shader_prog* g_ssao_shader = nullptr;
Shader_prog* g_normal_map_shader = nullptr;
Shader_prog* g_dummy_quad_shader = nullptr;

namespace {

/// A program of "<name>.vert" and "<name>.frag" under the shaders directory, linked.
std::unique_ptr<Shader_prog> build_vert_frag(const std::string& name)
{
    // The result is never null, even when compiling or linking fails, so users must check the
    // program's status rather than the pointer.
    Shader vs(g_shaders_dir + "/" + name + ".vert", GL_VERTEX_SHADER);
    Shader fs(g_shaders_dir + "/" + name + ".frag", GL_FRAGMENT_SHADER);
    auto prog = std::make_unique<Shader_prog>(vs, fs);
    prog->link();
    return prog;
}

/// Sets `handle` to null when it still points at `prog`.
void withdraw(Shader_prog*& handle, const std::unique_ptr<Shader_prog>& prog)
{
    // The comparison spares a handle that has since been pointed at another program.
    if (prog && handle == prog.get()) handle = nullptr;
}

} // namespace

// A destructor's body runs before its members are destroyed, so the handles are cleared while the
// programs still exist.
Start_up_programs::~Start_up_programs()
{
    for (int i = 0; i < 4; ++i)
        withdraw(g_phong_list[i], _phong[i]);
    withdraw(g_ssao_shader, _ssao);
    withdraw(g_normal_map_shader, _normal_map);
    withdraw(g_dummy_quad_shader, _dummy_quad);
}

void load_shaders()
{
    start_up_programs().rebuild();
    Start_up_programs& set = *start_up_programs().get();
    set._ssao = build_vert_frag("ssao");
    g_ssao_shader = set._ssao.get();
    set._normal_map = build_vert_frag("normal_map");
    g_normal_map_shader = set._normal_map.get();
    set._dummy_quad = build_vert_frag("dummy_quad");
    g_dummy_quad_shader = set._dummy_quad.get();
    init_phong_shaders();
}

void init_phong_shaders()
{
    typedef std::vector<std::pair<std::string, std::string>> Defines;
    // Defines are passed as text, so the unit numbers become strings: variant 2 gets TEXTURE_KD as
    // "3" and TEXTURE_BUMP as "5". The drawer binds the maps to the same constants.
    const std::string kd = std::to_string(Tex_units::KD);
    const std::string bump = std::to_string(Tex_units::BUMP);
    const Defines variants[4] = {
        {}, {{"TEXTURE_KD", kd}}, {{"TEXTURE_KD", kd}, {"TEXTURE_BUMP", bump}}, {}};

    // Lets this function run without load_shaders(); an existing set is kept, along with its other
    // programs.
    if (!start_up_programs().get()) start_up_programs().rebuild();
    Start_up_programs& set = *start_up_programs().get();
    for (int i = 0; i < 4; ++i) {
        Shader vs(GL_VERTEX_SHADER);
        Shader gs(GL_GEOMETRY_SHADER_EXT);
        Shader fs(GL_FRAGMENT_SHADER);
        for (Shader* sh : {&vs, &gs, &fs})
            for (const auto& d : variants[i])
                sh->add_define(d.first, d.second);
        vs.load_file(g_shaders_dir + "/phong.vert");
        gs.load_file(g_shaders_dir + "/phong.geom");
        fs.load_file(g_shaders_dir + "/phong.frag");

        // On a repeated call this assignment deletes the previous variant, so the handle must be
        // repointed straight after.
        set._phong[i] = std::make_unique<Shader_prog>();
        Shader_prog* prog = set._phong[i].get();
        g_phong_list[i] = prog;
        prog->set_shader(vs);
        prog->set_shader(gs);
        prog->set_shader(fs);
        // Geometry shader parameters take effect at the next link, so they have to be set before
        // link().
        set_geometry_shader_params(prog->_id, GL_TRIANGLES, GL_TRIANGLE_STRIP, 256);
        prog->link();
    }
}

// The new program does not enter the start-up set, so erase_shaders() neither deletes it nor
// clears the pointer to it.
void initShaders(Shader_prog** out, const std::string& vs_path, const std::string& fs_path)
{
    Shader vs(vs_path, GL_VERTEX_SHADER);
    Shader fs(fs_path, GL_FRAGMENT_SHADER);
    *out = new Shader_prog(vs, fs);
    (*out)->link();
}

// Needs g_dummy_quad_shader to be non-null. DisableProgram() looks the location up again, so the
// program must not be replaced between the two calls.
void EnableProgram()
{
    const int attr = g_dummy_quad_shader->get_attribute_location("vertex_coord");
    glAssert(glEnableVertexAttribArray(attr));
    g_dummy_quad_shader->use();
}

void DisableProgram()
{
    const int attr = g_dummy_quad_shader->get_attribute_location("vertex_coord");
    glAssert(glDisableVertexAttribArray(attr));
    Shader_prog::unuse();
}

void erase_shaders()
{
    start_up_programs().discard();
}

// Clears the handles only; programs in the set stay alive and owned by it.
void init_shaders_ptr_to_zero()
{
    g_ssao_shader = nullptr;
    g_normal_map_shader = nullptr;
    g_dummy_quad_shader = nullptr;
    for (Shader_prog*& p : g_phong_list)
        p = nullptr;
}
