#pragma once

// A stand-in viewport for the event controllers: a camera, a pivot, a scripted gizmo, recorded
// messages, mouse tracking and an injected cursor, and a picker over plain elements with world
// frames (scene objects without parents, and samples). No widget and no OpenGL: the controllers'
// state machines run on it directly.

#include "qt_gui/common/gizmo/gizmo.hpp"
#include "qt_gui/controller_viewport.hpp"
#include "qt_gui/io_interface.hpp"
#include "rendering/camera.hpp"
#include "scene_tree/obj.hpp"
#include "scene_tree/picker.hpp"
#include "scene_tree/scene_tree.hpp"
#include "scene_tree/scene_tree_listener.hpp"
#include "support/test_obj.hpp"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QString>
#include <QWheelEvent>

#include <memory>
#include <string>
#include <vector>

/// A scene object at the frame f, relative to its parent (to the world while it has none).
inline Test_obj* new_obj_at(const Transfo& f)
{
    Test_obj* o = new Test_obj();
    o->_local_frame = f;
    return o;
}

/// A selectable element that is not a scene object, like an HRBF sample.
struct Fake_sample : public Data
{
    explicit Fake_sample(const Transfo& f) : _frame(f) {}
    Transfo frame() const override { return _frame; }
    EData::Data_t type_data() const override { return EData::HRBF_SAMPLE; }
    Data* clone() const override { return nullptr; }

    Transfo _frame;
};

/// Picks what the test scripts in _next_hit, and applies transforms to world frames. Its
/// elements are its own, or the objects of a scene tree it listens to (use_tree).
struct Fake_picker : public Picker, public Scene_tree_listener
{
    /// Objects of tree become elements too: removing one deletes it from the tree, and a removal
    /// made elsewhere takes it out of the selection.
    void use_tree(Scene_tree* tree) { listen(tree); }
    void obj_removed(Obj* obj) override
    {
        if (obj == _active) set_active(nullptr);
        _selected.erase(obj);
    }

    /// A new element of the picker at the world frame f: a scene object, or a sample.
    Data* add(const Transfo& f, EData::Data_t kind = EData::OBJECT)
    {
        if (kind == EData::OBJECT)
            _all.emplace_back(new_obj_at(f));
        else
            _all.emplace_back(new Fake_sample(f));
        return _all.back().get();
    }

    void transform(const Data_set& set, const Transfo& tr) override
    {
        for (Data* d : set)
            world(d) = tr * world(d);
    }
    void save_transform(const Data_set& set, Saved_frames& out) override
    {
        for (Data* d : set)
            out.push_back(std::make_pair(d, world(d)));
    }
    void load_transform(const Saved_frames& v) override
    {
        ++_loads;
        for (const auto& p : v)
            world(p.first) = p.second;
    }
    bool select(Data_set& res, const Vec2i_cu& pos, const Params& params) override
    {
        _last_pick = pos;
        _last_params = params;
        ++_picks;
        res = _next_hit;
        return !res.empty();
    }
    void set_selected(const Data_set& set, bool state) override
    {
        for (Data* d : Data_set(set)) {
            if (state) {
                _selected.insert(d);
            } else {
                if (d == _active) set_active(nullptr);
                _selected.erase(d);
            }
        }
    }
    void set_selected_all(bool state) override
    {
        if (!state) {
            _selected.clear();
            return;
        }
        for (const auto& d : _all)
            _selected.insert(d.get());
    }
    void paste(Data_set_copy&) override {}
    /// Deletes the elements for real, so that a controller keeping one trips the sanitizer.
    void remove(const Data_set& set) override
    {
        for (Data* d : Data_set(set)) {
            if (d == _active) set_active(nullptr);
            _selected.erase(d);
            Scene_tree* tree = listened_tree();
            Obj* o = dynamic_cast<Obj*>(d);
            if (tree && o && tree->has(o, nullptr)) {
                tree->delete_obj(o);
                continue;
            }
            for (auto it = _all.begin(); it != _all.end(); ++it)
                if (it->get() == d) {
                    _all.erase(it);
                    break;
                }
        }
    }
    void set_parent(const Data_set& set, Data* parent) override
    {
        _parented = set;
        _parent = parent;
    }

    static Transfo& world(Data* d)
    {
        // Objects given to the picker have no parent: their local frame is their world frame.
        if (Obj* o = dynamic_cast<Obj*>(d)) return o->_local_frame;
        return static_cast<Fake_sample*>(d)->_frame;
    }

    std::vector<std::unique_ptr<Data>> _all;
    Data_set _next_hit;
    Vec2i_cu _last_pick;
    Params _last_params;
    int _picks = 0;
    int _loads = 0;
    Data_set _parented;
    Data* _parent = nullptr;
};

/// Grabs when shown and told to, and slides by what the test scripts.
struct Fake_gizmo : public Gizmo
{
    void draw(const Camera&) override {}
    bool select_constraint(const Camera&, int px, int py) override
    {
        ++_selects;
        _grabbed = _show && _grab;
        if (_show) start_grab(px, py);
        return _grabbed;
    }
    void reset_constraint() override
    {
        ++_resets;
        _grabbed = false;
    }
    TRS slide(const Camera&, int, int) override { return _grabbed ? _next_slide : TRS(); }

    bool _grab = true;
    bool _grabbed = false;
    TRS _next_slide;
    int _selects = 0;
    int _resets = 0;
};

struct Fake_viewport : public Controller_viewport
{
    Fake_viewport()
    {
        // Looking along +y at the origin, world z up: the origin projects onto the middle pixel
        // (400, 300) exactly, and world x runs to the right of the screen.
        _cam.set_viewport(0, 0, 800, 600);
        _cam.set_pos(Vec3_cu(0.f, -20.f, 0.f));
        _cam.set_dir_and_up(Vec3_cu(0.f, 1.f, 0.f), Vec3_cu(0.f, 0.f, 1.f));
    }

    Camera* camera() override { return &_cam; }
    Vec3_cu pivot() const override { return _pivot; }
    void set_cam_pivot_user(const Vec3_cu& p) override { _pivot = p; }
    void set_cam_pivot_user_anim(const Vec3_cu& p) override
    {
        _anim_target = p;
        ++_anims;
    }
    Gizmo* gizmo() override { return &_gizmo; }
    bool draw_gizmo() const override { return _draw_gizmo; }
    void push_message(const QString& text, bool time_stamp) override
    {
        _messages.push_back((time_stamp ? "[time] " : "") + text.toStdString());
    }
    void clear_messages() override { _messages.clear(); }
    void set_mouse_tracking(bool on) override { _tracking = on; }
    Vec2i_cu cursor_pos() const override { return _cursor; }
    Picker* scene_picker() override { return &_picker; }
    Scene_tree* scene_tree() override { return _tree; }
    GlPick_FBO* pick_fbo() override { return _pick_fbo; }

    Camera _cam;
    Vec3_cu _pivot;
    Vec3_cu _anim_target;
    int _anims = 0;
    Fake_gizmo _gizmo;
    bool _draw_gizmo = true;
    std::vector<std::string> _messages;
    bool _tracking = false;
    Vec2i_cu _cursor;
    Fake_picker _picker;
    /// Set by tests that pick through a real picker (with a context current).
    GlPick_FBO* _pick_fbo = nullptr;
    /// Set by tests whose controllers listen to a real scene tree.
    Scene_tree* _tree = nullptr;
};

/// Events as Qt delivers them to a viewport; moves carry their held buttons.
namespace Fake_events {

inline QMouseEvent press(int x, int y, Qt::MouseButton b, Qt::KeyboardModifiers m = Qt::NoModifier)
{
    return QMouseEvent(QEvent::MouseButtonPress, QPointF(x, y), b, b, m);
}

inline QMouseEvent release(int x, int y, Qt::MouseButton b,
                           Qt::KeyboardModifiers m = Qt::NoModifier)
{
    return QMouseEvent(QEvent::MouseButtonRelease, QPointF(x, y), b, Qt::NoButton, m);
}

inline QMouseEvent move(int x, int y, Qt::MouseButtons held = Qt::NoButton,
                        Qt::KeyboardModifiers m = Qt::NoModifier)
{
    return QMouseEvent(QEvent::MouseMove, QPointF(x, y), Qt::NoButton, held, m);
}

inline QWheelEvent wheel(int delta, Qt::MouseButtons held = Qt::NoButton)
{
    return QWheelEvent(QPointF(10, 10), QPointF(10, 10), QPoint(0, 0), QPoint(0, delta), held,
                       Qt::NoModifier, Qt::NoScrollPhase, false);
}

/// A key press; text defaults to the key's character for printable keys given as a char.
inline QKeyEvent key(int k, const QString& text = QString(),
                     Qt::KeyboardModifiers m = Qt::NoModifier, QEvent::Type t = QEvent::KeyPress)
{
    return QKeyEvent(t, k, m, text);
}

/// The press of a character key such as 'g' or '5'.
inline QKeyEvent chr(char c, Qt::KeyboardModifiers m = Qt::NoModifier)
{
    const int k = (c >= 'a' && c <= 'z') ? Qt::Key_A + (c - 'a') : int(c);
    return QKeyEvent(QEvent::KeyPress, k, m, QString(QChar(c)));
}

/// A right click at (x, y) on the controller io of the stand-in vp, whose picker then hits `hit`
/// (nothing when null).
inline void right_click(IO_interface& io, Fake_viewport& vp, Data* hit,
                        Qt::KeyboardModifiers m = Qt::NoModifier, int x = 10, int y = 10)
{
    vp._picker._next_hit = hit ? Data_set{hit} : Data_set();
    QMouseEvent p = press(x, y, Qt::RightButton, m);
    io.mousePressEvent(&p);
    QMouseEvent r = release(x, y, Qt::RightButton, m);
    io.mouseReleaseEvent(&r);
}

} // namespace Fake_events
