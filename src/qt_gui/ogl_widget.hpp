#pragma once

// GLEW before any Qt OpenGL header.
#include "utils/gl_utils/gl_includes.hpp"

#include "qt_gui/common/gizmo/gizmo.hpp"
#include "qt_gui/eio_selection.hpp"
#include "rendering/camera.hpp"
#include "utils/vec3_cu.hpp"

#include <QGLWidget>
#include <QTimer>

#include <memory>

class IO_disable;
class IO_interface;
class IO_Manipulation;
class Main_window;
class Msge_stack;
class Obj;
class Scene_renderer;
template <typename T> class Select_type;

namespace EOGL_widget {

/// Selection shape of a viewport; any other value means no shape.
enum Select_t : int { NEAREST = 0, CIRCLE = 1 };

/// How the camera pivot follows the user's pivot: USER (the only mode used) copies it at every
/// paint; any other value leaves the pivot where it is.
enum Pivot_t : int { USER = 3 };

} // namespace EOGL_widget

/// One OpenGL viewport: its camera, scene renderer, gizmo, selection shape, event controllers and
/// on-screen messages. Every mouse, wheel and key event goes to the current controller, with this
/// viewport's context current; then input_handled(), which the container passes on to the main
/// window, has all viewports redrawn. The paint step draws the scene, then the ground grid, the
/// circle cursor, the manipulator guides, the gizmo and the messages.
///
/// The controllers see the widget only as a Controller_viewport (OGL_widget_viewport), and it
/// knows its main window only to hand it out (get_main_window).
///
/// All viewports share the context of the container's hidden widget; the viewport's own OpenGL
/// set-up (renderer, gizmo, manipulation controller) runs in initializeGL. Until then the
/// inactive controller ignores every event.
class OGL_widget : public QGLWidget
{
    Q_OBJECT

public:
    /// A child of parent whose context shares lists and textures with share.
    OGL_widget(QWidget* parent, QGLWidget* share, Main_window* main_window);
    OGL_widget(QWidget* parent, Main_window* main_window);
    ~OGL_widget() override;

    /// The format of every viewport: double buffered, with depth and stencil buffers.
    static QGLFormat viewport_format();

    /// GLEW start-up and the check of the OpenGL features the program needs; writes the refusal
    /// to the standard error stream and ends the process with status -1 when they are missing.
    static void init_glew();

    /// Replaces the gizmo by one of the given kind at the same frame and shown state; redraws.
    void set_gizmo(Gizmo::Gizmo_t kind);
    void set_gizmo_pivot(EIO_Selection::Pivot_t p);
    void set_gizmo_dir(EIO_Selection::Dir_t d);

    /// The pivot the navigation turns about becomes p at the next paint, which follows at once.
    void set_cam_pivot_user(const Vec3_cu& p);
    /// Moves the camera towards p in ten steps, one every 30 ms, ending 5 units before it along
    /// the viewing direction. Dropped while an animation of this viewport runs.
    void set_cam_pivot_user_anim(const Vec3_cu& p);
    void update_pivot();
    /// Keeps the camera looking at the pivot while _track_pivot is set.
    void update_camera();

    void set_main_window(Main_window* m) { _main_window = m; }
    Main_window* get_main_window() const { return _main_window; }

    /// The camera placement of a fresh viewport: from (-70, -90, 50) towards the origin, the world
    /// Z axis up on screen. Sets position, direction and up only.
    static void place_start_camera(Camera& cam);

public slots:
    void set_selection(EOGL_widget::Select_t select_mode);
    void set_selected(Obj* o);
    /// One step of the pivot animation.
    void anim_track_pivot();

signals:
    void clicked();
    void drawing();
    void selected(Obj*);
    /// After each handled mouse press, release and move, wheel step, key press (not an
    /// auto-repeat) and key release, and when the pointer enters or leaves the viewport: every
    /// viewport is to be redrawn.
    void input_handled();

protected:
    bool event(QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void enterEvent(QEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void initializeGL() override;
    void resizeGL(int width, int height) override;
    void paintGL() override;

private:
    void init();
    /// The controller the viewport uses once its OpenGL set-up has run.
    void install_manipulation_controller();

public:
    // Read by the controllers through OGL_widget_viewport, by the container and the window.
    std::unique_ptr<Msge_stack> _msge_stack;
    bool _draw_gizmo;
    /// The camera keeps looking at the pivot; nothing sets it.
    bool _track_pivot;
    IO_interface* _io; ///< the current controller: one of the two below
    std::unique_ptr<IO_disable> _io_disable;
    std::unique_ptr<IO_Manipulation> _io_manip; ///< null until initializeGL
    Main_window* _main_window;                  ///< not owned
    std::unique_ptr<Scene_renderer> _renderer;  ///< null until initializeGL
    Camera _cam;
    /// The point the navigation turns and zooms about.
    Vec3_cu _pivot;
    Vec3_cu _pivot_user;
    int _pivot_mode;
    std::unique_ptr<Gizmo> _gizmo;                  ///< null until initializeGL
    std::unique_ptr<Select_type<int>> _select_type; ///< null when no shape is set
    std::unique_ptr<QTimer> _refresh_timer;
    QTimer _anim_timer;
    bool _mouse_inside;
    /// Last mouse position in widget pixels, y from the top.
    int _mouse_x, _mouse_y;
};
