#pragma once

#include "rendering/camera.hpp"
#include "scene_tree/data.hpp"
#include "scene_tree/data_set.hpp"
#include "scene_tree/data_set_copy.hpp"
#include "utils/transfo.hpp"
#include "utils/vec2i_cu.hpp"

#include <utility>
#include <vector>

class GlPick_FBO;
class Picker_io;

/// A selection backend for one kind of element (scene objects, or the samples of one HRBF
/// object): the viewport controllers select, transform, re-parent and delete through it without
/// knowing what the elements are.
class Picker
{
public:
    /// What the selection controller hands to select(): a copy of the viewport's camera taken at
    /// the press and the viewport's id-picking frame buffer (not owned).
    struct Params
    {
        Camera camera;
        GlPick_FBO* pick_fbo = nullptr;
    };

    typedef std::vector<std::pair<Data*, Transfo>> Saved_frames;

    Picker() : _active(nullptr), _picker_io(nullptr) {}
    /// Releases the selection set only: no element, no hook is deleted.
    virtual ~Picker() {}

    /// Applies the world-space transformation tr to the elements.
    virtual void transform(const Data_set& set, const Transfo& tr) = 0;
    /// Records each element with its placement, so an interrupted transformation can be undone.
    virtual void save_transform(const Data_set& set, Saved_frames& out) = 0;
    /// Puts each saved placement back.
    virtual void load_transform(const Saved_frames& v) = 0;
    /// Picks the element under the pixel (y counted from the top) into res; true on a hit.
    virtual bool select(Data_set& res, const Vec2i_cu& pos, const Params& params) = 0;
    virtual void set_selected(const Data_set& set, bool state) = 0;
    virtual void set_selected_all(bool state) = 0;
    virtual void paste(Data_set_copy& clipboard) = 0;
    /// Deletes the elements: the caller must drop its pointers to them.
    virtual void remove(const Data_set& set) = 0;
    virtual void set_parent(const Data_set& set, Data* parent) = 0;

    virtual void set_active(Data* d) { _active = d; }
    /// Called when the picker becomes the current picker of a viewport controller.
    virtual void hold() {}
    /// Called when it stops being the current picker.
    virtual void release() {}
    /// The calls between begin_changes() and the matching end_changes() make one change of the
    /// elements (one user action): a picker whose elements refit after every change refits once,
    /// at the end. Pairs nest; Picker_changes makes one pair of a scope.
    virtual void begin_changes() {}
    virtual void end_changes() {}

    const Data_set& selected() const { return _selected; }
    Data* active() const { return _active; }
    Picker_io* picker_io() const { return _picker_io; }

    Data_set _selected;
    Data* _active;
    Picker_io* _picker_io;

protected:
    /// Shared step of remove(): for each element in address order, the active element is cleared
    /// first and the element leaves the selection, then f runs on it (f may delete it).
    void remove_fun(const Data_set& set, void (*f)(Data*));

    /// Shared step of set_selected(): f(element, state) for each element in address order, then
    /// the element joins the selection (state true) or leaves it, clearing the active element.
    void set_selected_fun(const Data_set& set, bool state, void (*f)(Data*, bool));
};
