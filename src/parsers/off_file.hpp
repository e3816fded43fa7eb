#pragma once

#include "parsers/abs_mesh.hpp"
#include "parsers/base_loader.hpp"

#include <string>
#include <vector>

namespace Loader {

/// Loader of OFF files: the header "OFF", the counts V F E, V vertices x y z and
/// F faces "n i0 ... i(n-1)", all separated by white space. Faces of more than
/// four corners are cut into triangles as they are read.
class Off_file : public Base_loader
{
public:
    /// Paths from 'path', then import_file(path).
    explicit Off_file(const std::string& path);
    ~Off_file() override;

    int type() const override { return 2; }
    /// False when the file can't be opened, has no "OFF" header, is truncated or
    /// malformed, or changed while it was read; the mesh is then left empty (but for its path).
    bool import_file(const std::string& path) override;
    /// Records the path; writes nothing.
    bool export_file(const std::string& path) override;
    int fill_scene(Scene_tree& tree, int kinds) override;
    void get_anims(std::vector<Base_anim_eval*>& anims) const override;

    Abs_mesh _mesh; ///< the imported mesh
};

} // namespace Loader
