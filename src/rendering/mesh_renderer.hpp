#pragma once

// Draws a Mesh material run by material run through the phong programs, with
// its diffuse and bump maps; translucent runs are drawn twice (back faces
// first).

#include "meshes/mesh.hpp"

namespace Mesh_renderer {

/// vbo and normals_bo have the layouts of Mesh::_vbo and Mesh::_normals_bo.
/// Without materials (or use_materials false) the mesh is drawn once with
/// phong variant 0 and the caller's colour and material.
void draw(const Mesh& mesh, const GlBuffer_obj& vbo, const GlBuffer_obj& normals_bo,
          bool use_materials);

/// Makes the variant matching the material's maps current and binds the maps;
/// sets tangent_attr to the tangent attribute's location for a bump-mapped one.
void shader_setup(const Mesh& mesh, Mesh::Material mat, int& tangent_attr);

void enable_client_state(const Mesh& mesh, const GlBuffer_obj& vbo, const GlBuffer_obj& normals_bo);
void disable_client_state(const Mesh& mesh);

} // namespace Mesh_renderer
