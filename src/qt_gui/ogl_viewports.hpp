#pragma once

#include "qt_gui/common/gizmo/gizmo.hpp"
#include "qt_gui/eio_selection.hpp"
#include "qt_gui/ogl_widget.hpp"

#include <QElapsedTimer>
#include <QFrame>

#include <vector>

class Main_window;
class OGL_widget_hidden;
class QLayout;
class QSplitter;
class Viewport_frame;

/// The frame of the main window that holds one, two or four viewports, each in a thin frame whose
/// red border marks the current viewport. It first creates the hidden widget whose context every
/// viewport shares, which starts OpenGL. It redraws all viewports in one pass when the main
/// window asks and has the frame rate posted every tenth pass (update_status).
///
/// It knows the main window only to hand it to its viewports: the window connects to its
/// signals, the viewports' input_handled() among them.
class OGL_viewports : public QFrame
{
    Q_OBJECT

public:
    /// Arrangements; viewport ids count left to right, then top to bottom.
    enum Layout_e {
        SINGLE = 0,
        VDOUBLE = 1, ///< two side by side
        HDOUBLE = 2, ///< one above the other
        FOUR = 3     ///< two rows of two
    };

    OGL_viewports(QWidget* parent, Main_window* main_window);
    ~OGL_viewports() override;

    /// Replaces every viewport by a fresh arrangement; viewport 0 becomes current. Nothing is
    /// redrawn but the first paint of each new viewport.
    void set_viewports_layout(Layout_e layout);

    /// Redraws every viewport in id order and keeps the frame-rate statistics.
    void updateGL();

    const std::vector<OGL_widget*>& get_viewports() const { return _viewports; }
    /// The viewport with the red frame and the keyboard focus.
    OGL_widget* current_viewport() const { return _current_viewport; }

    void set_gizmo(Gizmo::Gizmo_t kind);
    void show_gizmo(bool shown);
    void set_gizmo_pivot(EIO_Selection::Pivot_t p);
    void set_gizmo_dir(EIO_Selection::Dir_t d);
    void set_cam_pivot(EOGL_widget::Pivot_t mode);
    void set_alpha_strength(float alpha);
    void update_scene() {}

    static void set_frame_border_color(Viewport_frame* frame, int r, int g, int b);

signals:
    void frame_count_changed(int);
    void active_viewport_changed(int id);
    void update_status(QString);
    /// A viewport handled an input event (OGL_widget::input_handled).
    void viewport_input_handled();

private slots:
    void incr_frame_count();
    void active_viewport_slot(int id);

protected:
    void enterEvent(QEvent* e) override;

private:
    void erase_viewports();
    void first_viewport_as_active();

    QLayout* gen_single();
    QLayout* gen_vdouble();
    QLayout* gen_hdouble();
    QLayout* gen_four();
    /// Two viewports in a splitter of orientation o (horizontal: side by side).
    QLayout* gen_pair(Qt::Orientation o);
    /// The outer layout of every arrangement.
    QLayout* new_outer_layout();
    QSplitter* new_splitter(Qt::Orientation o);
    Viewport_frame* new_viewport_frame(QWidget* parent, int id);
    /// A viewport inside frame, drawn once so that its OpenGL set-up runs.
    OGL_widget* new_viewport(Viewport_frame* frame);

    std::vector<OGL_widget*> _viewports;
    std::vector<Viewport_frame*> _frames;
    OGL_widget* _current_viewport;
    OGL_widget_hidden* _hidden_widget;
    QLayout* _main_layout;
    Main_window* _main_window;
    int _frame_count;
    /// Read in nanoseconds: a fast pass takes well under a millisecond.
    QElapsedTimer _frame_timer;
};
