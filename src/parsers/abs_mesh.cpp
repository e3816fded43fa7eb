/*
 * Rewrites a material's texture map names relative to a directory and empties an imported mesh's
 * lists.
 */
#include "parsers/abs_mesh.hpp"

#include <QDir>
#include <QString>

namespace Loader {

namespace {

// Latin-1 maps each byte to one character and back, so non-ASCII names keep their bytes. From
// /a/b, /a/c/t.png becomes ../c/t.png.
std::string relative_to(const QDir& dir, const std::string& file)
{
    return dir.relativeFilePath(QString::fromLatin1(file.c_str())).toLatin1().toStdString();
}

} // namespace

void Material::set_relative_paths(const std::string& dir)
{
    const QDir d(QString::fromLatin1(dir.c_str()));
    map_Kd = relative_to(d, map_Kd);
    map_Ka = relative_to(d, map_Ka);
    map_Ks = relative_to(d, map_Ks);
    map_Bump = relative_to(d, map_Bump);
}

void Abs_mesh::clear()
{
    _vertices.clear();
    _normals.clear();
    _tex_coords.clear();
    _triangles.clear();
    _groups.clear();
    _materials.clear();
    _raw_tris.clear();
    _raw_quads.clear();
}

} // namespace Loader
