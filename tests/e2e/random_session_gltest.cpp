// A long random session in the real editor window: keys of the controllers, clicks, drags, wheel
// steps, Tab, Delete, layout switches, gizmo changes and mesh loads, sent as Qt delivers them.
// Afterwards, and at intervals, the scene must be sound: a tree that checks, finite frames and
// samples, finite cameras and gizmos. And the events must have reached it: a session of the
// default length moves, edits and removes objects or samples and changes the layout.
//
// The seed is printed; QV_SESSION_SEED replays a session and QV_SESSION_EVENTS makes it longer
// (CI runs a short one).

#include "hrbf/obj_hrbf.hpp"
#include "hrbf/sample_ref.hpp"
#include "qt_gui/io_manipulation.hpp"
#include "support/editor_window.hpp"
#include "qt_gui/toolbars/toolbar.hpp"
#include "support/injected_cursor.hpp"

#include <QComboBox>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

unsigned env_or(const char* name, unsigned fallback)
{
    const char* v = std::getenv(name);
    return v && *v ? unsigned(std::strtoul(v, nullptr, 10)) : fallback;
}

/// What is wrong with the scene, or an empty string.
std::string scene_fault(Editor_window& w)
{
    if (!g_scene_tree->check()) return "the scene tree does not check";
    for (const Obj* o : g_scene_tree->objs()) {
        if (!o->global_frame().is_finite()) return "an object frame is not finite";
        if (const Obj_HRBF* h = dynamic_cast<const Obj_HRBF*>(o))
            for (const Obj_HRBF::Sample& s : h->_samples)
                if (!s._pos.is_finite() || !s._normal.is_finite())
                    return "an HRBF sample is not finite";
    }
    for (OGL_widget* v : w.viewports().get_viewports()) {
        const Camera& c = v->_cam;
        if (!c._pos.is_finite() || !c._dir.is_finite() || !c._y.is_finite())
            return "a camera is not finite";
        if (v->_gizmo && !v->_gizmo->_frame.is_finite()) return "a gizmo frame is not finite";
    }
    return "";
}

class Session
{
public:
    Session(Editor_window& w, unsigned seed)
        : _w(w), _rng(seed), _trace(std::getenv("QV_SESSION_TRACE") != nullptr)
    {
        // What the scene holds before the first event is no effect of the session's.
        note_states();
        _fx = Effects();
    }

    void step(unsigned i)
    {
        if (_trace) std::fprintf(stderr, "event %u\n", i);
        zoom_in_new_viewports();
        release_held_keys();
        keep_an_hrbf_object();
        const int r = pick(100);
        if (r < 25)
            user_sequence();
        else if (r < 50)
            key_action();
        else if (r < 62)
            click();
        else if (r < 77)
            drag();
        else if (r < 84)
            hover();
        else if (r < 91)
            wheel();
        else if (r < 93)
            layout();
        else if (r < 96)
            gizmo_setting();
        else if (r < 97)
            load_mesh();
        else
            pivot_ticks();
        tick_animations();
        note_states();
    }

    /// What the session's events did to the scene, each counted where it shows (a frame that
    /// changed, an object gone, viewports replaced), never where an event was only sent.
    struct Effects
    {
        int moves_started = 0; // keyboard moves begun (a controller in a move mode)
        int objects_moved = 0; // events after which an object stood elsewhere
        int samples_moved = 0; // events after which a sample stood elsewhere
        int edits = 0;         // sample editing entered
        int objects_removed = 0;
        int samples_added = 0;
        int samples_removed = 0;
        int layouts = 0; // layout changes that replaced the viewports

        std::string text() const
        {
            return "keyboard moves started " + std::to_string(moves_started) + ", objects moved " +
                   std::to_string(objects_moved) + ", samples moved " +
                   std::to_string(samples_moved) + ", sample editing entered " +
                   std::to_string(edits) + ", objects removed " + std::to_string(objects_removed) +
                   ", samples added " + std::to_string(samples_added) + ", samples removed " +
                   std::to_string(samples_removed) + ", layout changes " + std::to_string(layouts);
        }
    };
    const Effects& effects() const { return _fx; }

private:
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(_rng); }

    /// The viewport the next events go to, with its controller's cursor injected: mostly the
    /// one the last events went to, as a user works in one viewport for a while.
    OGL_widget* target()
    {
        const auto& vs = _w.viewports().get_viewports();
        if (!_focus || pick(10) == 0) _focus = vs[size_t(pick(int(vs.size())))];
        Injected_cursor::install(*_focus, &_cursor);
        return _focus;
    }

    /// A pixel of v: mostly near where an object or a sample is seen, else anywhere, now and
    /// then a little outside (the mouse leaves the widget while a button is held).
    Vec2i_cu random_pos(const OGL_widget* v)
    {
        std::vector<Point_cu> spots;
        for (const Obj* o : g_scene_tree->objs()) {
            spots.push_back(o->frame().get_org());
            if (const Obj_HRBF* h = dynamic_cast<const Obj_HRBF*>(o))
                for (const Sample_ref* r : h->_samples_ref)
                    spots.push_back(r->frame().get_org());
        }
        if (!spots.empty() && pick(3) != 0) {
            const Point_cu w = v->_cam.project(spots[size_t(pick(int(spots.size())))]);
            if (w.is_finite() && std::fabs(w.x) < 1e5f && std::fabs(w.y) < 1e5f)
                return Vec2i_cu(int(w.x) + pick(9) - 4, v->_cam.height() - int(w.y) + pick(9) - 4);
        }
        return Vec2i_cu(pick(v->width() + 40) - 20, pick(v->height() + 40) - 20);
    }

    /// Where an HRBF object's centre is seen in v, or a random pixel when there is none.
    Vec2i_cu hrbf_pos(const OGL_widget* v)
    {
        std::vector<const Obj*> hrbfs;
        for (const Obj* o : g_scene_tree->objs())
            if (o->type_object() == EObj::HRBF) hrbfs.push_back(o);
        if (hrbfs.empty()) return random_pos(v);
        const Point_cu w =
            v->_cam.project(hrbfs[size_t(pick(int(hrbfs.size())))]->frame().get_org());
        if (!w.is_finite() || std::fabs(w.x) > 1e5f || std::fabs(w.y) > 1e5f) return random_pos(v);
        return Vec2i_cu(int(w.x), v->_cam.height() - int(w.y));
    }

    Qt::KeyboardModifiers mods()
    {
        const int r = pick(10);
        return r == 0   ? Qt::ShiftModifier
               : r == 1 ? Qt::ControlModifier
               : r == 2 ? Qt::AltModifier
                        : Qt::NoModifier;
    }

    /// With QV_SESSION_TRACE set, every event is written to the standard error stream.
    void trace(const OGL_widget* v, const std::string& what) const
    {
        if (!_trace) return;
        const auto& vs = _w.viewports().get_viewports();
        const long id = std::find(vs.begin(), vs.end(), v) - vs.begin();
        if (v)
            std::fprintf(stderr, "  viewport %ld: %s\n", id, what.c_str());
        else
            std::fprintf(stderr, "  window: %s\n", what.c_str());
    }

    void send_key(OGL_widget* v, int key, const QString& text, Qt::KeyboardModifiers m)
    {
        trace(v, "key " + std::to_string(key) + " modifiers " + std::to_string(int(m)));
        QKeyEvent p(QEvent::KeyPress, key, m, text);
        QApplication::sendEvent(v, &p);
        // Now and then the key stays down over the next events (N to add samples, Shift, Alt).
        if (pick(6) == 0) {
            _held.push_back(Held{v, key, text});
            return;
        }
        QKeyEvent r(QEvent::KeyRelease, key, m, text);
        QApplication::sendEvent(v, &r);
    }

    /// Keys held since earlier events are let go after a few more, in the viewport that saw
    /// them pressed when it still exists (else the release goes astray, as it may for a user).
    void release_held_keys()
    {
        for (auto it = _held.begin(); it != _held.end();) {
            if (pick(3) != 0) {
                ++it;
                continue;
            }
            OGL_widget* v = it->v ? it->v.data() : target();
            trace(v, "release of held key " + std::to_string(it->key));
            QKeyEvent r(QEvent::KeyRelease, it->key, Qt::NoModifier, it->text);
            QApplication::sendEvent(v, &r);
            it = _held.erase(it);
        }
    }

    /// A fresh viewport looks from far away: come closer, as a user would.
    void zoom_in_new_viewports()
    {
        for (OGL_widget* v : _w.viewports().get_viewports()) {
            if (_zoomed.count(v)) continue;
            _zoomed.insert(v);
            for (int i = 0; i < 14; ++i) {
                QWheelEvent e(QPointF(10, 10), QPointF(10, 10), QPoint(0, 0), QPoint(0, 120),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
                QApplication::sendEvent(v, &e);
            }
        }
    }

    void press_release(OGL_widget* v, int key, const QString& text = QString())
    {
        trace(v, "key " + std::to_string(key));
        QKeyEvent p(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(v, &p);
        QKeyEvent r(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(v, &r);
    }

    void click_at(OGL_widget* v, const Vec2i_cu& p, Qt::MouseButton b)
    {
        mouse(v, QEvent::MouseButtonPress, p, b, b, Qt::NoModifier);
        mouse(v, QEvent::MouseButtonRelease, p, b, Qt::NoButton, Qt::NoModifier);
    }

    /// What a user does on purpose: select, enter the sample editing, add a sample, remove what
    /// is under the cursor, or a whole keyboard move with a constraint and a typed amount,
    /// confirmed or cancelled.
    void user_sequence()
    {
        OGL_widget* v = target();
        switch (pick(9) / 2) {
        case 0:
            click_at(v, random_pos(v), Qt::RightButton);
            break;
        case 1:
            // Sample editing is entered on the active HRBF object: select one first.
            if (v->_io_manip && !v->_io_manip->_edit_mode)
                click_at(v, hrbf_pos(v), Qt::RightButton);
            press_release(v, Qt::Key_Tab);
            break;
        case 4:
            click_at(v, random_pos(v), Qt::RightButton);
            press_release(v, Qt::Key_Delete);
            break;
        case 2: {
            trace(v, "N held for a left click");
            QKeyEvent n(QEvent::KeyPress, Qt::Key_N, Qt::NoModifier, "n");
            QApplication::sendEvent(v, &n);
            click_at(v, random_pos(v), Qt::LeftButton);
            QKeyEvent r(QEvent::KeyRelease, Qt::Key_N, Qt::NoModifier, "n");
            QApplication::sendEvent(v, &r);
            break;
        }
        default: {
            _cursor = random_pos(v);
            const char mode = "grs"[pick(3)];
            press_release(v, Qt::Key_A + (mode - 'a'), QString(QChar(mode)));
            for (int i = pick(3); i > 0; --i) {
                const char axis = "xyz"[pick(3)];
                press_release(v, Qt::Key_A + (axis - 'a'), QString(QChar(axis)));
            }
            for (int i = pick(4); i > 0; --i) {
                const char c = "0123456789-./"[pick(13)];
                press_release(v, int(c), QString(QChar(c)));
            }
            for (int i = pick(3); i > 0; --i)
                mouse(v, QEvent::MouseMove, random_pos(v), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
            const int end = pick(4);
            if (end == 0) press_release(v, Qt::Key_Return);
            if (end == 1) click_at(v, _cursor, Qt::LeftButton);
            if (end == 2) click_at(v, _cursor, Qt::RightButton);
            break;
        }
        }
    }

    /// The program starts with an HRBF object; once every one is deleted, another one comes, so
    /// that the sample editing stays within reach.
    void keep_an_hrbf_object()
    {
        if (g_scene_tree->has(EObj::HRBF, nullptr) || pick(10) != 0) return;
        trace(nullptr, "a new HRBF object");
        _w->make_gl_current();
        g_scene_tree->register_obj(new Obj_HRBF(), nullptr);
    }

    void key_action()
    {
        OGL_widget* v = target();
        static const char chars[] = "grsxyz0123456789-./an";
        static const int keys[] = {Qt::Key_Tab,       Qt::Key_Delete, Qt::Key_Return, Qt::Key_Enter,
                                   Qt::Key_Backspace, Qt::Key_Up,     Qt::Key_Down,   Qt::Key_1,
                                   Qt::Key_3,         Qt::Key_5,      Qt::Key_7,      Qt::Key_Shift,
                                   Qt::Key_Control,   Qt::Key_Alt,    Qt::Key_Space,  Qt::Key_G,
                                   Qt::Key_P};
        if (pick(2) == 0) {
            const char c = chars[pick(int(sizeof(chars)) - 1)];
            const int k = (c >= 'a' && c <= 'z') ? Qt::Key_A + (c - 'a') : int(c);
            send_key(v, k, QString(QChar(c)), Qt::NoModifier);
        } else {
            const int k = keys[pick(int(sizeof(keys) / sizeof(keys[0])))];
            const QString text = k == Qt::Key_G ? "g" : (k == Qt::Key_P ? "p" : QString());
            send_key(v, k, text, mods());
        }
    }

    void mouse(OGL_widget* v, QEvent::Type t, const Vec2i_cu& p, Qt::MouseButton b,
               Qt::MouseButtons held, Qt::KeyboardModifiers m)
    {
        trace(v, "mouse " + std::to_string(int(t)) + " at " + std::to_string(p.x) + "," +
                     std::to_string(p.y) + " button " + std::to_string(int(b)) + " held " +
                     std::to_string(int(held)) + " modifiers " + std::to_string(int(m)));
        _cursor = p;
        QMouseEvent e(t, QPointF(p.x, p.y), b, held, m);
        QApplication::sendEvent(v, &e);
    }

    Qt::MouseButton button()
    {
        const int r = pick(5);
        return r < 2 ? Qt::RightButton : (r < 4 ? Qt::LeftButton : Qt::MiddleButton);
    }

    void click()
    {
        OGL_widget* v = target();
        const Vec2i_cu p = random_pos(v);
        const Qt::MouseButton b = button();
        const Qt::KeyboardModifiers m = pick(4) == 0 ? Qt::ShiftModifier : Qt::NoModifier;
        mouse(v, QEvent::MouseButtonPress, p, b, b, m);
        mouse(v, QEvent::MouseButtonRelease, p, b, Qt::NoButton, m);
    }

    void drag()
    {
        OGL_widget* v = target();
        Vec2i_cu p = random_pos(v);
        const Qt::MouseButton b = button();
        const Qt::KeyboardModifiers m = pick(3) == 0 ? Qt::ShiftModifier : Qt::NoModifier;
        mouse(v, QEvent::MouseButtonPress, p, b, b, m);
        for (int i = 0, n = 1 + pick(6); i < n; ++i) {
            p = p + Vec2i_cu(pick(61) - 30, pick(61) - 30);
            mouse(v, QEvent::MouseMove, p, Qt::NoButton, b, m);
        }
        if (pick(5) != 0) mouse(v, QEvent::MouseButtonRelease, p, b, Qt::NoButton, m);
    }

    void hover()
    {
        OGL_widget* v = target();
        mouse(v, QEvent::MouseMove, random_pos(v), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    }

    void wheel()
    {
        OGL_widget* v = target();
        const int deltas[] = {120, -120, 0, 240};
        const int delta = deltas[pick(4)];
        trace(v, "wheel " + std::to_string(delta));
        QWheelEvent e(QPointF(10, 10), QPointF(10, 10), QPoint(0, 0), QPoint(0, delta),
                      pick(8) == 0 ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(v, &e);
    }

    void layout()
    {
        trace(nullptr, "layout change");
        finish_animations();
        const QPointer<OGL_widget> before = _w.viewports().get_viewports().front();
        switch (pick(4)) {
        case 0:
            _w->viewport_toolb_single();
            break;
        case 1:
            _w->viewport_toolb_doubleV();
            break;
        case 2:
            _w->viewport_toolb_doubleH();
            break;
        default:
            _w->viewport_toolb_four();
            break;
        }
        Editor_window::settle();
        _fx.layouts += before.isNull();
    }

    void gizmo_setting()
    {
        trace(nullptr, "gizmo setting");
        switch (pick(6)) {
        case 0:
            _w->set_gizmo_trans();
            break;
        case 1:
            _w->set_gizmo_rot();
            break;
        case 2:
            _w->set_gizmo_trackball();
            break;
        case 3:
            _w->show_all_gizmo(pick(2) == 0);
            break;
        default:
            _w->toolBar->_gizmo_dir_comboBox->setCurrentIndex(pick(4));
            break;
        }
    }

    void load_mesh()
    {
        if (_meshes >= 4) return;
        ++_meshes;
        trace(nullptr, "mesh load");
        _w->load_mesh(pick(2) ? "./resource/meshes/cube.off" : "./resource/meshes/crate.obj");
    }

    /// The pivot animation steps as its timer would, so that the session does not depend on
    /// how long anything takes.
    void tick_animations()
    {
        for (OGL_widget* v : _w.viewports().get_viewports())
            if (v->_anim_timer.isActive()) v->anim_track_pivot();
    }
    void pivot_ticks()
    {
        for (int i = 0; i < 3; ++i)
            tick_animations();
    }
    /// No animation may be left running while Qt handles its pending events.
    void finish_animations()
    {
        for (OGL_widget* v : _w.viewports().get_viewports())
            for (int i = 0; i < 20 && v->_anim_timer.isActive(); ++i)
                v->anim_track_pivot();
    }

    void note_states()
    {
        bool moving = false, editing = false;
        for (OGL_widget* v : _w.viewports().get_viewports()) {
            if (!v->_io_manip) continue;
            moving |= v->_io_manip->_move_mode != EIO_Selection::NO_MOVE;
            editing |= v->_io_manip->_edit_mode;
        }
        _fx.moves_started += moving && !_was_moving;
        _fx.edits += editing && !_was_editing;
        _was_moving = moving;
        _was_editing = editing;

        // Objects are told apart by address. No step both deletes an object and then creates
        // one (a step's new HRBF object comes before its event, a mesh load is an event of its
        // own), so an address in two notes in a row is one object.
        std::map<const Obj*, Transfo> frames;
        std::map<const Obj*, std::vector<Point_cu>> samples;
        bool object_moved = false, sample_moved = false;
        int nb_samples = 0;
        for (const Obj* o : g_scene_tree->objs()) {
            const Transfo f = o->global_frame();
            const auto was = _frames.find(o);
            object_moved |= was != _frames.end() && !(was->second == f);
            frames.emplace(o, f);
            const Obj_HRBF* h = dynamic_cast<const Obj_HRBF*>(o);
            if (!h) continue;
            nb_samples += h->nb_samples();
            std::vector<Point_cu> at;
            for (const Obj_HRBF::Sample& p : h->_samples)
                at.push_back(p._pos);
            const auto had = _samples.find(o);
            sample_moved |=
                had != _samples.end() && had->second.size() == at.size() && had->second != at;
            samples.emplace(o, std::move(at));
        }
        _fx.objects_removed += int(std::count_if(
            _frames.begin(), _frames.end(), [&](auto& e) { return frames.count(e.first) == 0; }));
        _fx.objects_moved += object_moved;
        _fx.samples_moved += sample_moved;
        if (nb_samples > _nb_samples) _fx.samples_added += nb_samples - _nb_samples;
        if (nb_samples < _nb_samples) _fx.samples_removed += _nb_samples - nb_samples;
        _nb_samples = nb_samples;
        _frames = std::move(frames);
        _samples = std::move(samples);
    }

    struct Held
    {
        QPointer<OGL_widget> v;
        int key;
        QString text;
    };

    Editor_window& _w;
    std::mt19937 _rng;
    bool _trace;
    Vec2i_cu _cursor;
    QPointer<OGL_widget> _focus;
    std::vector<Held> _held;
    /// Viewports already brought closer; a deleted one's address may come back for a new one,
    /// which then simply keeps the far view.
    std::set<const OGL_widget*> _zoomed;
    int _meshes = 0;
    bool _was_moving = false, _was_editing = false;
    std::map<const Obj*, Transfo> _frames;
    std::map<const Obj*, std::vector<Point_cu>> _samples;
    int _nb_samples = 0;
    Effects _fx;
};

} // namespace

TEST(Random_session, random_events_leave_a_sound_scene)
{
    constexpr unsigned default_events = 300;
    const unsigned seed = env_or("QV_SESSION_SEED", 20251221u);
    const unsigned events = env_or("QV_SESSION_EVENTS", default_events);
    std::cout << "random session: seed " << seed << ", " << events << " events" << std::endl;
    RecordProperty("seed", int(seed));

    // A coarse grid keeps every redraw cheap; the events are what is tested here.
    Editor_window w(8);
    ASSERT_TRUE(w.show());
    Session s(w, seed);
    for (unsigned i = 1; i <= events; ++i) {
        s.step(i);
        if (i % 50 == 0 || i == events) {
            w->make_gl_current();
            const std::string fault = scene_fault(w);
            ASSERT_EQ(fault, "") << "after event " << i << " of the session with seed " << seed;
            ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        }
    }
    const Session::Effects& fx = s.effects();
    std::cout << "random session: " << fx.text() << std::endl;

    // A sound scene proves little if the events never reached it: a session of the default
    // length goes through every kind of change at least once (each did, several times, for
    // every seed tried).
    if (events < default_events) return;
    const std::string where = " in the session with seed " + std::to_string(seed);
    const std::pair<const char*, int> happened[] = {
        {"keyboard moves started", fx.moves_started},
        {"objects or samples moved", fx.objects_moved + fx.samples_moved},
        {"sample editing entered", fx.edits},
        {"samples added", fx.samples_added},
        {"objects or samples removed", fx.objects_removed + fx.samples_removed},
        {"layout changes", fx.layouts},
    };
    for (const auto& h : happened)
        EXPECT_GT(h.second, 0) << h.first << where;
}
