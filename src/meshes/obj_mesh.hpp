#pragma once

// The scene object that owns one Mesh and shows it in the viewports.

#include "meshes/mesh.hpp"
#include "scene_tree/obj.hpp"

class Obj_mesh : public Obj
{
public:
    /// Empty mesh, flag word 15 (wire overlay on), depth-peeled render mode.
    /// Needs a current OpenGL context (the mesh names its buffers).
    Obj_mesh();
    ~Obj_mesh() override;

    /// Builds the mesh from an imported record, checks its rings and prints
    /// "mesh loaded". False when the record can't be built (nothing printed).
    bool load(const Loader::Abs_mesh& mesh);

    /// Without shaders: positions and normals only; in the peeled mode with the
    /// per-vertex colours; otherwise through the material drawer.
    void draw() override;

    EObj::Obj_t type_object() const override { return EObj::MESH; }
    Data* clone() const override { return nullptr; }

    Mesh _mesh;
};
