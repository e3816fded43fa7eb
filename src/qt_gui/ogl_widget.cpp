/*
 * Drives one OpenGL viewport from context set-up to finished frame. Construction leaves it with an
 * inactive controller; initializeGL then builds the renderer first, because the gizmo and the
 * manipulation controller both take pointers from it. Input events go through _io with this
 * context current, and the input_handled signal that follows asks for the redraw. paintGL brings
 * pivot and camera up to date before it draws, and the animation timer moves the same camera
 * between paints.
 */
#include "qt_gui/ogl_widget.hpp"

#include "global.hpp"
#include "qt_gui/common/gizmo/gizmo_rot.hpp"
#include "qt_gui/common/gizmo/gizmo_scale.hpp"
#include "qt_gui/common/gizmo/gizmo_trackball.hpp"
#include "qt_gui/common/gizmo/gizmo_trans.hpp"
#include "qt_gui/selection_circle.hpp"
#include "qt_gui/selection_nearest.hpp"
#include "qt_gui/io_disable.hpp"
#include "qt_gui/io_manipulation.hpp"
#include "qt_gui/msge_stack.hpp"
#include "rendering/render_context.hpp"
#include "rendering/scene_renderer.hpp"
#include "rendering/viewport_guides.hpp"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

OGL_widget::OGL_widget(QWidget* parent, QGLWidget* share, Main_window* main_window)
    : QGLWidget(viewport_format(), parent, share), _main_window(main_window), _pivot(0.f, 0.f, 0.f),
      _pivot_user(0.f, 0.f, 0.f)
{
    init();
}

// Passes a null share widget, so this viewport's context shares no lists or textures.
OGL_widget::OGL_widget(QWidget* parent, Main_window* main_window)
    : OGL_widget(parent, nullptr, main_window)
{
}

QGLFormat OGL_widget::viewport_format()
{
    // The renderer's outlines need a stencil buffer.
    return QGLFormat(QGL::DoubleBuffer | QGL::DepthBuffer | QGL::StencilBuffer | QGL::Rgba);
}

// Runs inside the constructor, so the renderer, the gizmo and the manipulation controller stay
// null here.
void OGL_widget::init()
{
    _pivot_mode = EOGL_widget::USER;
    _draw_gizmo = true;
    _pivot_user = _pivot = Vec3_cu(0.f, 0.f, 0.f);
    _track_pivot = false;
    _mouse_inside = false;
    _mouse_x = _mouse_y = 0;

    // Set before any event can arrive: the handlers call through _io without a null check.
    _io_disable.reset(new IO_disable(this));
    _io = _io_disable.get();
    _msge_stack.reset(new Msge_stack(this));
    _select_type.reset(new Selection_nearest<int>());
    // The timer has both a Qt parent and a unique_ptr. Deleting it through the pointer takes it
    // off the parent's child list, so it is not deleted twice.
    _refresh_timer.reset(new QTimer(this));

    connect(_refresh_timer.get(), SIGNAL(timeout()), this, SLOT(updateGL()));
    connect(&_anim_timer, SIGNAL(timeout()), this, SLOT(anim_track_pivot()));
    connect(_msge_stack.get(), SIGNAL(updateGL()), this, SLOT(updateGL()));
}

OGL_widget::~OGL_widget()
{
    // OpenGL deletes names in whichever context is current, so this one is selected before the
    // members go.
    makeCurrent();
    // A controller still holding a picker gives it back while the scene picker it may be exists.
    if (_io_manip) _io_manip->release_picker();
    _select_type.reset();
    _refresh_timer.reset();
    _msge_stack.reset();
    // The renderer goes before _io_manip, which is why the picker had to be given back above.
    _renderer.reset();
    _gizmo.reset();
    _io_disable.reset();
    _io_manip.reset();
    _io = nullptr;
}

void OGL_widget::init_glew()
{
    // Not the experimental mode: it reports every version whose entry points exist, also
    // beyond what the context offers, and the check would pass on any driver.
    glewExperimental = GL_FALSE;
    // Needs a current context, since the entry points are looked up through it.
    const GLenum err = glewInit();
    if (err != GLEW_OK || !glewIsSupported("GL_VERSION_2_0 GL_VERSION_1_5 "
                                           "GL_ARB_vertex_buffer_object "
                                           "GL_ARB_pixel_buffer_object")) {
        std::fputs("Cannot initialize glew: required OpenGL extensions missing.", stderr);
        std::fflush(stderr);
        std::exit(-1);
    }
    // glewInit can leave an error behind that the next guarded call would take for its own.
    while (glGetError() != GL_NO_ERROR) {
    }
}

void OGL_widget::place_start_camera(Camera& cam)
{
    cam.set_pos(Vec3_cu(-70.f, -90.f, 50.f));
    cam.lookat(Vec3_cu(0.f, 0.f, 0.f));
    // Here d is about (0.56, 0.72, -0.40). The double cross product gives about (0.23, 0.29,
    // 0.84), whose length is 0.92 and not 1, hence the last normalisation. A view straight along Z
    // would make the first product zero.
    const Vec3_cu d = cam.get_dir().normalized();
    // The world Z axis made perpendicular to the view, at unit length: keyboard and gizmo moves
    // scale with the camera's axes.
    const Vec3_cu up = d.cross(Vec3_cu(0.f, 0.f, 1.f)).cross(d).normalized();
    cam.set_dir_and_up(d, up);
}

// The order matters: GLEW must have loaded the entry points before the renderer is created, and
// the renderer receives the address of _cam, already placed and sized.
void OGL_widget::initializeGL()
{
    makeCurrent();
    init_glew();

    place_start_camera(_cam);
    _cam.set_viewport(0, 0, std::max(1, width()), std::max(1, height()));

    _renderer.reset(
        new Scene_renderer(&_cam, g_scene_tree, std::max(1, width()), std::max(1, height())));
    // The pick buffer stays owned by the render context; the gizmo gets a raw pointer.
    _gizmo.reset(new Gizmo_trans(_renderer->render_ctx()->_pick_fbo.get()));
    install_manipulation_controller();
}

void OGL_widget::install_manipulation_controller()
{
    // The inactive controller stays owned for the widget's life.
    _io_manip.reset(new IO_Manipulation(this, _renderer.get()));
    _io = _io_manip.get();
    // Selections are relayed: the controller's signal enters set_selected, which emits the
    // widget's own, so listeners need not know the controller.
    connect(_io_manip.get(), SIGNAL(selected(Obj*)), this, SLOT(set_selected(Obj*)));
}

void OGL_widget::resizeGL(int w, int h)
{
    makeCurrent();
    // A splitter pane collapsed to nothing still needs GL resources of at least one pixel.
    const int cw = std::max(1, w), ch = std::max(1, h);
    glViewport(0, 0, cw, ch);
    // The buffers and the camera get the same clamped size, so projected window positions match
    // the buffers' pixels.
    if (_renderer) _renderer->render_ctx()->reshape(cw, ch);
    _cam.set_viewport(0, 0, cw, ch);
}

void OGL_widget::paintGL()
{
    // A pane collapsed to nothing shows nothing (a window-sized projection of no width is an
    // OpenGL error).
    if (width() < 1 || height() < 1) return;
    makeCurrent();
    // Must precede update_camera, which aims at _pivot.
    if (_pivot_mode == EOGL_widget::USER) _pivot = _pivot_user;
    update_camera();
    const bool more = _renderer && _renderer->draw();
    // Directly connected slots run at this point, before the grid, gizmo and messages are drawn.
    if (g_save_anim || g_shooting_state) emit drawing();
    draw_grid_lines(&_cam);
    if (more) {
        // An unfinished rendering continues in another paint about 1 ms later, not in a loop here,
        // so the event queue is served between passes.
        _refresh_timer->setSingleShot(true);
        _refresh_timer->start(1);
    }
    // The tag makes the cast below valid: Selection_circle is the shape that sets it to 1.
    if (_select_type && _select_type->_type == EOGL_widget::CIRCLE && _mouse_inside) {
        glColor3f(0.f, 0.f, 0.f);
        draw_circle(_cam.width(), _cam.height(), _mouse_x, _mouse_y,
                    static_cast<Selection_circle<int>*>(_select_type.get())->_radius);
    }
    if (_io_manip) _io_manip->draw_manipulator();
    if (_draw_gizmo && _gizmo) _gizmo->draw(_cam);

    glColor4f(0.f, 0.f, 0.f, 1.f);
    _msge_stack->draw(height());
}

// -----------------------------------------------------------------------------
// Events
// -----------------------------------------------------------------------------

bool OGL_widget::event(QEvent* e)
{
    // Tab goes to the controller and never moves the keyboard focus.
    if (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease) {
        QKeyEvent* k = static_cast<QKeyEvent*>(e);
        // QWidget::event would use Tab to change focus before a key handler saw it, so the
        // handlers are called directly.
        if (k->key() == Qt::Key_Tab) {
            if (e->type() == QEvent::KeyPress)
                keyPressEvent(k);
            else
                keyReleaseEvent(k);
            e->accept();
            return true;
        }
    }
    return QGLWidget::event(e);
}

void OGL_widget::mousePressEvent(QMouseEvent* e)
{
    // Emitted first, so directly connected slots run before the controller acts on the press.
    emit clicked();
    makeCurrent();
    _io->mousePressEvent(e);
    emit input_handled();
}

void OGL_widget::mouseReleaseEvent(QMouseEvent* e)
{
    makeCurrent();
    _io->mouseReleaseEvent(e);
    emit input_handled();
}

void OGL_widget::mouseMoveEvent(QMouseEvent* e)
{
    // Kept for paintGL, which centres the circle cursor on it.
    _mouse_x = e->x();
    _mouse_y = e->y();
    makeCurrent();
    _io->mouseMoveEvent(e);
    emit input_handled();
}

void OGL_widget::wheelEvent(QWheelEvent* e)
{
    makeCurrent();
    _io->wheelEvent(e);
    emit input_handled();
    // Accepting it keeps the wheel event from travelling on to the parent widget.
    e->accept();
}

void OGL_widget::keyPressEvent(QKeyEvent* e)
{
    makeCurrent();
    _io->keyPressEvent(e);
    // Repeats still reach the controller; only the signal is held back.
    if (!e->isAutoRepeat()) emit input_handled();
}

void OGL_widget::keyReleaseEvent(QKeyEvent* e)
{
    makeCurrent();
    _io->keyReleaseEvent(e);
    emit input_handled();
}

void OGL_widget::enterEvent(QEvent* e)
{
    _mouse_inside = true;
    emit input_handled();
    e->ignore();
}

void OGL_widget::leaveEvent(QEvent* e)
{
    _mouse_inside = false;
    emit input_handled();
    e->ignore();
}

void OGL_widget::focusOutEvent(QFocusEvent* e)
{
    // Releases of keys held now will not reach this viewport.
    _io->focus_out();
    QGLWidget::focusOutEvent(e);
}

// -----------------------------------------------------------------------------
// Gizmo, selection shape and pivot
// -----------------------------------------------------------------------------

void OGL_widget::set_gizmo(Gizmo::Gizmo_t kind)
{
    makeCurrent();
    // Built beside the old gizmo, whose frame and visibility are copied before the move assignment
    // destroys it.
    std::unique_ptr<Gizmo> g;
    switch (kind) {
    case Gizmo::TRANSLATION:
        // Reads the renderer, so this kind can be set only after initializeGL.
        g.reset(new Gizmo_trans(_renderer->render_ctx()->_pick_fbo.get()));
        break;
    case Gizmo::ROTATION:
        g.reset(new Gizmo_rot());
        break;
    case Gizmo::TRACKBALL:
        g.reset(new Gizmo_trackball());
        break;
    case Gizmo::SCALE:
        g.reset(new Gizmo_scale());
        break;
    }
    assert(g != nullptr);
    if (_gizmo) {
        g->set_frame(_gizmo->_frame);
        g->_show = _gizmo->_show;
    }
    _gizmo = std::move(g);
    updateGL();
}

void OGL_widget::set_gizmo_pivot(EIO_Selection::Pivot_t p)
{
    makeCurrent();
    // Before initializeGL there is no controller to hold the value, and the call only redraws.
    if (_io_manip) {
        _io_manip->_gizmo_pivot = p;
        _io_manip->refresh_gizmo();
    }
    updateGL();
}

void OGL_widget::set_gizmo_dir(EIO_Selection::Dir_t d)
{
    makeCurrent();
    if (_io_manip) {
        _io_manip->_gizmo_dir = d;
        _io_manip->refresh_gizmo();
    }
    updateGL();
}

void OGL_widget::set_selection(EOGL_widget::Select_t select_mode)
{
    // Cleared first, so a value that names no shape leaves null, which paintGL tests for. A new
    // shape starts with its default radius.
    _select_type.reset();
    if (select_mode == EOGL_widget::NEAREST)
        _select_type.reset(new Selection_nearest<int>());
    else if (select_mode == EOGL_widget::CIRCLE)
        _select_type.reset(new Selection_circle<int>());
}

void OGL_widget::set_selected(Obj* o)
{
    emit selected(o);
}

void OGL_widget::set_cam_pivot_user(const Vec3_cu& p)
{
    _pivot_user = p;
    updateGL();
}

void OGL_widget::set_cam_pivot_user_anim(const Vec3_cu& p)
{
    if (_anim_timer.isActive()) return;
    _pivot_user = p;
    // The first step comes 30 ms later. The next paint already copies p into _pivot, so the pivot
    // jumps while the camera glides.
    _anim_timer.start(30);
}

// Makes the same copy as paintGL, for callers that need _pivot before the next paint.
void OGL_widget::update_pivot()
{
    if (_pivot_mode == EOGL_widget::USER) _pivot = _pivot_user;
}

void OGL_widget::anim_track_pivot()
{
    // Shared by every viewport: one animation's step length applies to all of them.
    static float step_size = std::numeric_limits<float>::infinity();
    static bool anim_on = false;

    // Recomputed at each tick, so a changed user pivot or viewing direction shifts the goal during
    // the flight.
    const Vec3_cu target = _pivot_user - _cam.get_dir() * 5.f;
    const Vec3_cu delta = target - _cam.get_pos();
    const float dist = delta.norm();
    // Also guards the division by dist below.
    bool finish = dist <= 1e-10f;
    if (!finish) {
        const Vec3_cu n = delta * (1.f / dist);
        // The first tick fixes the step: at distance 20 it is 2, and ten ticks cover the way. A
        // start within 1e-5 keeps the infinite step, which exceeds dist and ends the animation at
        // once.
        if (!anim_on && dist > 1e-5f) {
            anim_on = true;
            step_size = dist / 10.f;
        }
        if (step_size > dist) {
            finish = true;
        } else {
            _cam.set_pos(_cam.get_pos() + n * step_size);
            updateGL();
            return;
        }
    }
    // Lands exactly on the target, dropping the rounding of the steps, then resets the shared
    // state so that the next animation measures its own step.
    _cam.set_pos(target);
    _anim_timer.stop();
    anim_on = false;
    step_size = std::numeric_limits<float>::infinity();
    updateGL();
}

void OGL_widget::update_camera()
{
    if (!_track_pivot) return;
    const Vec3_cu dir = (_pivot - _cam.get_pos()).normalized();
    // Rebuilds the axes around the new direction with little roll: y (0, 0, 1) and dir (1, 0, 0)
    // give a = (0, 1, 0) and up = (0, 0, 1) again.
    const Vec3_cu a = _cam.get_y().normalized().cross(dir).normalized();
    const Vec3_cu up = dir.cross(a).normalized();
    const Vec3_cu d = _pivot - _cam.get_pos();
    const double dist = std::sqrt(double(d.x) * d.x + double(d.y) * d.y + double(d.z) * d.z);
    // Keeps the pivot inside the far plane: with _far 100 and a distance of 95, above 90, it
    // becomes 104.5. It is not reduced again here.
    if (dist > 0.9 * _cam._far) _cam._far = float(1.1 * dist);
    _cam.set_dir_and_up(dir, up);
}
