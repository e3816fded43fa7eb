#pragma once

#include <QString>

class Scene_tree;

/// What loading one mesh file came to, and the text the user is shown for it.
struct Mesh_load_result
{
    enum Kind {
        EMPTY_PATH,  ///< nothing was asked for
        MISSING,     ///< the file does not exist
        UNSUPPORTED, ///< no reader for the extension
        NO_MESH,     ///< the reader created no mesh object
        LOADED       ///< a mesh object was registered under the root
    };
    Kind kind;
    /// The message for the user (empty for EMPTY_PATH and LOADED).
    QString message;
};

/// The extension of path as typed: from its last '.' (searched over the whole path) to the end,
/// the dot included; empty when path holds no '.'.
QString typed_extension(const QString& path);

/// Loads the mesh file at path into tree through the reader its lower-cased extension names.
/// The path reaches the reader in the file system's encoding, so any name the file dialog
/// returns can be opened.
Mesh_load_result load_mesh_file(const QString& path, Scene_tree& tree);
