#pragma once

#include "ui_main_window.h"

#include <QMainWindow>
#include <QMessageBox>

class OGL_viewports;

/// The application window: the settings tool box, the viewport container, the File menu, the
/// status bar and the tool bar. It passes the tool bar's and the spin boxes' settings on to the
/// viewports, the current viewport's camera or the marching-cubes grid, loads mesh files and
/// creates the first scene object, an HRBF object.
class Main_window : public QMainWindow, public Ui::MainWindow
{
    Q_OBJECT

public:
    explicit Main_window(QWidget* parent = nullptr);

    /// Loads one mesh file into the scene tree; failures are shown in message boxes.
    void load_mesh(const QString& path);
    void load_fbx(const QString& path);

    void enable_gui_animesh(bool) {}
    void enable_gui_mesh(bool) {}

    /// Makes the current viewport's context current, for GL work that does not start in a
    /// viewport (creating or deleting scene objects).
    void make_gl_current();

    OGL_viewports* viewports() const { return _ogl_viewports; }

public slots:
    /// Redraws every viewport.
    void update_viewports();
    void paint_toggled(bool state);
    void active_viewport(int id);
    void selection_toolb_point();
    void selection_toolb_circle();
    void selection_toolb_square() {}
    void viewport_toolb_single();
    void viewport_toolb_doubleV();
    void viewport_toolb_doubleH();
    void viewport_toolb_four();
    void rd_mode_toolb_tex() { update_viewports(); }
    void rd_mode_toolb_solid() { update_viewports(); }
    void rd_mode_toolb_wire() { update_viewports(); }
    void rd_mode_toolb_wire_transc() { update_viewports(); }
    void show_all_gizmo(bool checked);
    void set_gizmo_trans();
    void set_gizmo_rot();
    void set_gizmo_trackball();
    void set_gizmo_scale();
    void toggle_fitting(bool) { update_viewports(); }
    void pivot_comboBox_currentIndexChanged(int index);
    void gizmo_dir_comboBox_currentIndexChanged(int index);
    void gizmo_pivot_comboBox_currentIndexChanged(int index);
    void on_actionExit_triggered();
    void on_dSpinB_near_plane_valueChanged(double value);
    void on_dSpinB_far_plane_valueChanged(double value);

private slots:
    void on_actionLoad_Obj_triggered();
    void on_spinBox_valueChanged(int value);
    void on_spinB_aperture_valueChanged(int value);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;

private:
    void setup_attrs();
    void setup_viewports();
    void setup_toolbar();
    void setup_main_window();
    /// A modal box with one Ok button; text is shown as plain text (file names are not markup).
    void message_box(QMessageBox::Icon icon, const QString& title, const QString& text);
    /// Shows the current viewport's camera in the Display page's boxes, without writing the boxes
    /// back into it: a value a box cannot hold is shown as the box holds it and stays as it is in
    /// the camera.
    void show_current_camera();
    /// The flag of a key the window keeps track of, or null.
    bool* key_flag(int key);

    OGL_viewports* _ogl_viewports = nullptr;
    bool _is_ctrl = false;
    bool _is_alt = false;
    bool _is_tab = false;
    bool _is_shift = false;
    bool _is_space = false;
};
