#pragma once

#include "parsers/base_loader.hpp"
#include "parsers/wavefront_records.hpp"

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Loader {

class File_contents;
class Input_file;
class Text_cursor;
// Pieces cut out by the writer (obj_writer.cpp).
namespace In {
struct Surface;
struct Vertex_buffer;
} // namespace In

/// Loader of Wavefront OBJ files and their MTL material libraries. Polygons are
/// triangulated as they are read; the free-form part of the format is reported
/// as unsupported. The same records are written back by export_file.
class Obj_file : public Base_loader
{
public:
    /// Empty paths and records.
    Obj_file();
    /// Paths from 'path', then import_file(path).
    explicit Obj_file(const std::string& path);
    ~Obj_file() override;

    int type() const override { return 1; }
    /// False when the file can't be opened or changed while it was read (which it reports on
    /// the standard error stream); the records are then empty.
    bool import_file(const std::string& path) override;
    /// Makes the next imports cut their text into 'nb' chunks parsed side by side, however
    /// small it is (0, the default: one chunk per megabyte or so, at most a few per hardware
    /// thread). The result is the same for any number: the tests and the fuzzer compare.
    void set_nb_chunks(int nb) { _nb_chunks = nb; }
    bool export_file(const std::string& path) override;
    /// Builds the mesh from the records as they are: their lists are lent to the temporary
    /// abstract mesh and given back, so that afterwards they are as they were.
    int fill_scene(Scene_tree& tree, int kinds) override;
    void get_anims(std::vector<Base_anim_eval*>& anims) const override;

    /// Fresh empty records (whatever the pointers held is dropped).
    void init();
    /// Deletes both records; the pointers are null afterwards.
    void release();

    /// Copies the records into 'out' (its raw OFF faces are left as they are).
    void get_mesh(Abs_mesh& out) const;

    /// Appends the materials of an MTL library to the records. False when the
    /// file can't be opened, or changed while it was read (which it reports); nothing is
    /// appended then.
    bool load_mtl(const char* path);

    // -------------------------------------------------------------------------
    // Writing (obj_writer.cpp)

    /// Writes every material of the records as MTL; false when the file can't be created.
    bool save_mtl(const char* path) const;
    /// Replaces the records' lists with copies of the abstract mesh's.
    void set_mesh(const Abs_mesh& mesh);
    /// Smooth per-vertex normals; corners without a normal number get one per vertex.
    void compute_normals();
    /// One self-contained piece per group (numbers counted within it), or one "default".
    void groups_to_surfaces(std::vector<In::Surface>& out) const;
    /// The pieces of groups_to_surfaces as indexed vertex arrays.
    void groups_to_vertex_arrays(std::vector<In::Vertex_buffer>& out) const;

    /// Rest of the current line (line end consumed, not included).
    static std::string eat_line(Text_cursor& in);
    /// Rest of the current statement: a backslash drops the rest of its line and
    /// the statement goes on with the next one.
    static std::string read_chunk(Text_cursor& in);

    std::unique_ptr<Wavefront_mesh> _mesh;
    std::unique_ptr<Wavefront_data> _data;

private:
    /// The groups and materials of get_mesh, converted into 'out'.
    void copy_groups_and_materials(Abs_mesh& out) const;
    /// Parses the text of _file_path (in chunks side by side when it is large) into the
    /// records and writes its messages, and those of the libraries it reads, in file order.
    /// False, having said nothing, when the file changed while it was parsed; false too when
    /// it changed afterwards, while the names of its groups and materials were read again.
    bool parse(const File_contents& contents);
    /// The effect of a statement whose chunk was parsed on its own, with 'nb_faces' faces made
    /// before it in the whole file.
    void start_group(const std::string& name, int nb_faces);
    void use_material(const std::string& name, int nb_faces);
    void read_material_lib(const std::string& name);

    /// load_mtl on a library already opened ('path' names it in messages).
    bool load_mtl(Input_file& file, const char* path);
    /// Closes the current material range of the last group at face 'nb_faces'.
    void close_material_range(int nb_faces);

    /// Identity (device, inode) of every library the import in progress has read.
    std::set<std::pair<std::uint64_t, std::uint64_t>> _libraries_read;
    /// Position of the first material of each name among the first _nb_named
    /// materials: usemtl finds its material without scanning the whole list.
    std::unordered_map<std::string, int> _first_material;
    std::size_t _nb_named = 0;
    /// Chunks the next imports cut their text into (0: as many as pay for the file's size).
    int _nb_chunks = 0;
};

} // namespace Loader
