#pragma once

#include "rendering/scene_renderer.hpp"
#include "scene_tree/picker.hpp"
#include "scene_tree/scene_tree_listener.hpp"

/// The picker over the scene objects of one viewport: picks the object under the mouse by drawing
/// every pickable object with its index into the viewport's picking frame buffer, and selects,
/// moves, re-parents and deletes objects of the renderer's scene tree. Its elements must be scene
/// objects (Obj).
///
/// It listens to the tree: an object that leaves the tree, whichever viewport removed it, leaves
/// this picker's selection and stops being its active element. It has no event hook.
class Scene_renderer::Scene_picker : public Picker, public Scene_tree_listener
{
public:
    /// tree is the scene of renderer (may be null). Only select() draws, and needs the renderer;
    /// the other operations work on the tree alone.
    Scene_picker(Scene_renderer* renderer, Scene_tree* tree);
    /// Releases the selected set (the objects stay) and stops listening.
    ~Scene_picker() override;

    Scene_picker(const Scene_picker&) = delete;
    Scene_picker& operator=(const Scene_picker&) = delete;

    /// Moves the top-level objects of the set by the world transformation tr (descendants follow,
    /// so a selected child of a selected parent moves once).
    void transform(const Data_set& set, const Transfo& tr) override;
    /// Records each object's local frame.
    void save_transform(const Data_set& set, Saved_frames& out) override;
    /// Writes the recorded local frames back.
    void load_transform(const Saved_frames& v) override;
    /// The pickable object drawn at the pixel (y from the top), hidden ones included, through
    /// params' camera and picking frame buffer. Empties res first; false when nothing is there.
    bool select(Data_set& res, const Vec2i_cu& pos, const Params& params) override;
    void set_selected(const Data_set& set, bool state) override;
    /// Selects or deselects every pickable object; the active element stays.
    void set_selected_all(bool state) override;
    void paste(Data_set_copy&) override {}
    /// Unregisters and deletes the objects of the set; their sons move to their parents.
    void remove(const Data_set& set) override;
    /// Moves the top-level objects of the set under parent (null: the root), keeping world
    /// frames; parent itself and its ancestors are skipped.
    void set_parent(const Data_set& set, Data* parent) override;

    void obj_removed(Obj* obj) override;

    /// The owning renderer (not owned).
    Scene_renderer* _renderer;

private:
    Scene_tree* tree() const { return listened_tree(); }
};
