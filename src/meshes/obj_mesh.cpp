/*
 * Wraps one Mesh as a scene object: load builds it, and draw picks one of three paths from the
 * shader switch and the render mode.
 */
#include "meshes/obj_mesh.hpp"

#include "rendering/mesh_renderer.hpp"

#include <iostream>

Obj_mesh::Obj_mesh() : Obj(), _mesh()
{
    _render_mode = EObj::PEELED;
    _flags |= EObj::WIRES;
}

Obj_mesh::~Obj_mesh() {}

bool Obj_mesh::load(const Loader::Abs_mesh& mesh)
{
    if (!_mesh.load(mesh)) return false;
    _mesh.check_integrity();
    std::cout << "mesh loaded" << std::endl;
    return true;
}

void Obj_mesh::draw()
{
    // Tested first, so without shaders neither the render mode nor USE_MATERIALS has an effect.
    if (!Obj::_use_shader) {
        _mesh.draw(false, false);
    } else if (_render_mode == EObj::PEELED) {
        _mesh.draw(true, false);
    } else {
        glColor3f(1.f, 1.f, 1.f);
        Mesh::Material mat;
        mat.setup_opengl_materials();
        Mesh_renderer::draw(_mesh, _mesh._vbo, _mesh._normals_bo,
                            (_flags & EObj::USE_MATERIALS) != 0);
    }
}
