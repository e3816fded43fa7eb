#pragma once

#include <string>
#include <vector>

class Scene_tree;

namespace Loader {

struct Abs_mesh;
/// Animation evaluator of a file format; no format of this system has one.
class Base_anim_eval;

/// A mesh-file loader: imports a file into its own records, then populates a
/// scene tree from them. Made by make_loader, used once, deleted by the caller.
class Base_loader
{
public:
    explicit Base_loader(const std::string& path = std::string());
    virtual ~Base_loader();

    /// 4 for the base, 1 for Obj_file, 2 for Off_file.
    virtual int type() const { return 4; }
    /// Reads the file into the loader's records; true when the file could be opened.
    virtual bool import_file(const std::string& path) = 0;
    /// Writes the loader's records; true when the file could be created.
    virtual bool export_file(const std::string& path) = 0;
    /// Creates the scene objects of the records wanted by 'kinds' (a set of
    /// EObj::Obj_t bits, 0 meaning all) and returns the kind created.
    virtual int fill_scene(Scene_tree& tree, int kinds) = 0;
    virtual void get_anims(std::vector<Base_anim_eval*>& anims) const = 0;

    /// _file_path = path, _path = its directory part.
    void update_paths(const std::string& path);

    std::string _file_path; ///< the file last imported or exported, as passed
    std::string _path;      ///< directory of _file_path with its last '/', or empty

protected:
    /// The common end of fill_scene: checks 'mesh' (repairing a copy when it needs it), builds
    /// a mesh object from it and registers it under the root of 'tree'. Returns
    /// EObj::MESH, EObj::DUMMY when 'kinds' excludes meshes, or 0 when the import
    /// holds no buildable mesh (no object is created then).
    static int add_mesh_object(Scene_tree& tree, int kinds, const Abs_mesh& mesh);
};

} // namespace Loader
