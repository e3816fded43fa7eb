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
Shader_prog* build_vert_frag(const std::string& name)
{
    Shader vs(g_shaders_dir + "/" + name + ".vert", GL_VERTEX_SHADER);
    Shader fs(g_shaders_dir + "/" + name + ".frag", GL_FRAGMENT_SHADER);
    Shader_prog* prog = new Shader_prog(vs, fs);
    prog->link();
    return prog;
}

} // namespace

void load_shaders()
{
    erase_shaders();
    g_ssao_shader = build_vert_frag("ssao");
    g_normal_map_shader = build_vert_frag("normal_map");
    g_dummy_quad_shader = build_vert_frag("dummy_quad");
    init_phong_shaders();
}

void init_phong_shaders()
{
    typedef std::vector<std::pair<std::string, std::string>> Defines;
    const std::string kd = std::to_string(Tex_units::KD);
    const std::string bump = std::to_string(Tex_units::BUMP);
    const Defines variants[4] = {
        {}, {{"TEXTURE_KD", kd}}, {{"TEXTURE_KD", kd}, {"TEXTURE_BUMP", bump}}, {}};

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

        Shader_prog* prog = new Shader_prog();
        g_phong_list[i] = prog;
        prog->set_shader(vs);
        prog->set_shader(gs);
        prog->set_shader(fs);
        set_geometry_shader_params(prog->_id, GL_TRIANGLES, GL_TRIANGLE_STRIP, 256);
        prog->link();
    }
}

void initShaders(Shader_prog** out, const std::string& vs_path, const std::string& fs_path)
{
    Shader vs(vs_path, GL_VERTEX_SHADER);
    Shader fs(fs_path, GL_FRAGMENT_SHADER);
    *out = new Shader_prog(vs, fs);
    (*out)->link();
}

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
    delete g_ssao_shader;
    delete g_normal_map_shader;
    delete g_dummy_quad_shader;
    for (Shader_prog* p : g_phong_list)
        delete p;
}

void init_shaders_ptr_to_zero()
{
    g_ssao_shader = nullptr;
    g_normal_map_shader = nullptr;
    g_dummy_quad_shader = nullptr;
    for (Shader_prog*& p : g_phong_list)
        p = nullptr;
}
