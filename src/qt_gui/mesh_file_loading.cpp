/*
 * Picks a reader for a mesh file, lets it fill the scene tree and turns the outcome into a result
 * with its message. The checks run in order, so a missing file with an unknown extension is
 * reported as missing.
 */
#include "qt_gui/mesh_file_loading.hpp"

#include "parsers/base_loader.hpp"
#include "parsers/make_loader.hpp"

#include <QFile>

#include <memory>

QString typed_extension(const QString& path)
{
    const int dot = path.lastIndexOf('.');
    // The search ignores directory separators: "a.b/mesh" gives ".b/mesh".
    return dot < 0 ? QString() : path.mid(dot);
}

Mesh_load_result load_mesh_file(const QString& path, Scene_tree& tree)
{
    if (path.isEmpty()) return {Mesh_load_result::EMPTY_PATH, QString()};
    if (!QFile(path).exists())
        return {Mesh_load_result::MISSING, "Can't find file: '" + path + "'"};

    std::unique_ptr<Loader::Base_loader> loader(
        Loader::make_loader(QFile::encodeName(path).toStdString()));
    if (!loader)
        return {Mesh_load_result::UNSUPPORTED,
                "Unsupported file type: '" + typed_extension(path) + "'"};

    // Bit 2 of the result: a mesh object was created (mask 2 asks for mesh objects only).
    if (loader->fill_scene(tree, 2) & 2) return {Mesh_load_result::LOADED, QString()};
    return {Mesh_load_result::NO_MESH, "It doesn't seem to be any mesh in this file."};
}
