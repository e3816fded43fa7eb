#include "qt_gui/main_window.hpp"

#include "global.hpp"
#include "hrbf/obj_hrbf.hpp"
#include "parsers/base_loader.hpp"
#include "parsers/make_loader.hpp"
#include "qt_gui/mesh_file_loading.hpp"
#include "qt_gui/ogl_viewports.hpp"
#include "qt_gui/toolbars/toolbar.hpp"
#include "qt_gui/toolbars/widget_gizmo.hpp"
#include "qt_gui/toolbars/widget_selection.hpp"
#include "qt_gui/toolbars/widget_viewports.hpp"
#include "rendering/marching_cubes/marching_cubes.hpp"
#include "scene_tree/scene_tree.hpp"
#include "utils/vec3i_cu.hpp"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QSignalBlocker>

#include <cmath>
#include <cstdlib>
#include <memory>

namespace {

// Both set a box to a camera's value without emitting valueChanged, which would store the box's
// (maybe rounded or bounded) value in the camera; a box that already shows the value is left
// alone, so that a value being typed keeps its text.

void show_value(QSpinBox* box, int v)
{
    if (qBound(box->minimum(), v, box->maximum()) == box->value()) return;
    const QSignalBlocker quiet(box);
    box->setValue(v);
}

void show_value(QDoubleSpinBox* box, double v)
{
    // As the box stores it: rounded to its decimals, then bounded.
    const double held =
        qBound(box->minimum(), QString::number(v, 'f', box->decimals()).toDouble(), box->maximum());
    if (held == box->value()) return;
    const QSignalBlocker quiet(box);
    box->setValue(v);
}

} // namespace

Main_window::Main_window(QWidget* parent) : QMainWindow(parent)
{
    setupUi(this);
    setup_attrs();
    setup_viewports();
    setup_toolbar();
    setup_main_window();
    enable_gui_animesh(false);
    enable_gui_mesh(false);

    // The HRBF object fills GL buffers: the first viewport's context shares them with all others.
    make_gl_current();
    g_scene_tree->register_obj(new Obj_HRBF(), nullptr);
}

void Main_window::setup_attrs()
{
    _ogl_viewports = nullptr;
    _is_ctrl = _is_alt = _is_tab = _is_shift = _is_space = false;
}

void Main_window::setup_viewports()
{
    _ogl_viewports = new OGL_viewports(viewports_frame, this);
    viewports_frame->layout()->addWidget(_ogl_viewports);
    connect(_ogl_viewports, SIGNAL(active_viewport_changed(int)), this, SLOT(active_viewport(int)));
    connect(_ogl_viewports, SIGNAL(update_status(QString)), statusbar, SLOT(showMessage(QString)));
    // Every input a viewport handles redraws all of them.
    connect(_ogl_viewports, SIGNAL(viewport_input_handled()), this, SLOT(update_viewports()));
}

void Main_window::setup_toolbar()
{
    Widget_viewports* v = toolBar->_wgt_viewports;
    connect(v->toolB_single, SIGNAL(pressed()), this, SLOT(viewport_toolb_single()));
    connect(v->toolB_doubleV, SIGNAL(pressed()), this, SLOT(viewport_toolb_doubleV()));
    connect(v->toolB_doubleH, SIGNAL(pressed()), this, SLOT(viewport_toolb_doubleH()));
    connect(v->toolB_four, SIGNAL(pressed()), this, SLOT(viewport_toolb_four()));

    Widget_gizmo* g = toolBar->_wgt_gizmo;
    connect(g->toolB_show_gizmo, SIGNAL(toggled(bool)), this, SLOT(show_all_gizmo(bool)));
    connect(g->toolB_translate, SIGNAL(pressed()), this, SLOT(set_gizmo_trans()));
    connect(g->toolB_rotate, SIGNAL(pressed()), this, SLOT(set_gizmo_rot()));
    connect(g->toolB_trackball, SIGNAL(pressed()), this, SLOT(set_gizmo_trackball()));
    connect(g->toolB_scale, SIGNAL(pressed()), this, SLOT(set_gizmo_scale()));

    connect(toolBar->_gizmo_dir_comboBox, SIGNAL(currentIndexChanged(int)), this,
            SLOT(gizmo_dir_comboBox_currentIndexChanged(int)));
}

void Main_window::setup_main_window()
{
    setWindowTitle("Quorval");
    resize(1300, 800);
    setWindowIcon(QIcon(QString::fromStdString(g_icons_dir + "/logo/red_logo_white.svg")));
}

void Main_window::make_gl_current()
{
    if (_ogl_viewports && _ogl_viewports->current_viewport())
        _ogl_viewports->current_viewport()->makeCurrent();
}

void Main_window::update_viewports()
{
    _ogl_viewports->updateGL();
    // Layout changes and the viewports' own keys (the orthographic switch sets the near plane)
    // change the current camera; each is followed by this redraw.
    show_current_camera();
}

void Main_window::show_current_camera()
{
    const OGL_widget* v = _ogl_viewports ? _ogl_viewports->current_viewport() : nullptr;
    if (!v) return;
    const Camera& c = v->_cam;
    // The box counts whole degrees; the camera keeps radians.
    show_value(spinB_aperture, int(std::lround(double(c._fov) * 180.0 / M_PI)));
    show_value(dSpinB_near_plane, double(c._near));
    show_value(dSpinB_far_plane, double(c._far));
}

// -----------------------------------------------------------------------------
// Keys
// -----------------------------------------------------------------------------

bool* Main_window::key_flag(int key)
{
    switch (key) {
    case Qt::Key_Shift:
        return &_is_shift;
    case Qt::Key_Control:
        return &_is_ctrl;
    case Qt::Key_Alt:
        return &_is_alt;
    case Qt::Key_Space:
        return &_is_space;
    case Qt::Key_Tab:
        return &_is_tab;
    default:
        return nullptr;
    }
}

void Main_window::keyPressEvent(QKeyEvent* e)
{
    if (bool* flag = key_flag(e->key())) *flag = true;
    if (_is_ctrl && _is_space) {
        QToolButton* b = toolBar->_wgt_gizmo->toolB_show_gizmo;
        b->setChecked(!b->isChecked());
    }
    if (e->key() == Qt::Key_Escape) close();
    update_viewports();
}

void Main_window::keyReleaseEvent(QKeyEvent* e)
{
    if (bool* flag = key_flag(e->key())) *flag = false;
}

// -----------------------------------------------------------------------------
// Tool bar
// -----------------------------------------------------------------------------

void Main_window::paint_toggled(bool state)
{
    Widget_selection* s = toolBar->_wgt_selection;
    if (!s) return;
    if (state) {
        s->toolB_circle->setChecked(true);
        selection_toolb_circle();
        s->setEnabled(false);
    } else {
        s->setEnabled(true);
    }
}

void Main_window::active_viewport(int id)
{
    static int id_prev = -1;
    if (id != id_prev) id_prev = id;
    show_current_camera();
}

void Main_window::selection_toolb_point()
{
    for (OGL_widget* v : _ogl_viewports->get_viewports()) {
        v->setMouseTracking(false);
        v->set_selection(EOGL_widget::NEAREST);
    }
    update_viewports();
}

void Main_window::selection_toolb_circle()
{
    // The circle cursor follows the pointer: moves must arrive without a held button.
    for (OGL_widget* v : _ogl_viewports->get_viewports()) {
        v->setMouseTracking(false);
        v->set_selection(EOGL_widget::CIRCLE);
        v->setMouseTracking(true);
    }
    update_viewports();
}

void Main_window::viewport_toolb_single()
{
    _ogl_viewports->set_viewports_layout(OGL_viewports::SINGLE);
    update_viewports();
}

void Main_window::viewport_toolb_doubleV()
{
    _ogl_viewports->set_viewports_layout(OGL_viewports::VDOUBLE);
    update_viewports();
}

void Main_window::viewport_toolb_doubleH()
{
    _ogl_viewports->set_viewports_layout(OGL_viewports::HDOUBLE);
    update_viewports();
}

void Main_window::viewport_toolb_four()
{
    _ogl_viewports->set_viewports_layout(OGL_viewports::FOUR);
    update_viewports();
}

void Main_window::show_all_gizmo(bool checked)
{
    _ogl_viewports->show_gizmo(checked);
    update_viewports();
}

void Main_window::set_gizmo_trans()
{
    _ogl_viewports->set_gizmo(Gizmo::TRANSLATION);
}

void Main_window::set_gizmo_rot()
{
    _ogl_viewports->set_gizmo(Gizmo::ROTATION);
}

void Main_window::set_gizmo_trackball()
{
    _ogl_viewports->set_gizmo(Gizmo::TRACKBALL);
}

void Main_window::set_gizmo_scale()
{
    _ogl_viewports->set_gizmo(Gizmo::SCALE);
}

void Main_window::pivot_comboBox_currentIndexChanged(int index)
{
    const QComboBox* c = toolBar->_pivot_comboBox;
    if (!c) return;
    _ogl_viewports->set_cam_pivot(EOGL_widget::Pivot_t(c->itemData(index).toInt()));
}

void Main_window::gizmo_dir_comboBox_currentIndexChanged(int index)
{
    const QComboBox* c = toolBar->_gizmo_dir_comboBox;
    if (!c) return;
    _ogl_viewports->set_gizmo_dir(EIO_Selection::Dir_t(c->itemData(index).toInt()));
}

void Main_window::gizmo_pivot_comboBox_currentIndexChanged(int index)
{
    const QComboBox* c = toolBar->_gizmo_pivot_comboBox;
    if (!c) return;
    _ogl_viewports->set_gizmo_pivot(EIO_Selection::Pivot_t(c->itemData(index).toInt()));
}

// -----------------------------------------------------------------------------
// Form
// -----------------------------------------------------------------------------

void Main_window::on_actionExit_triggered()
{
    std::exit(0);
}

void Main_window::on_dSpinB_near_plane_valueChanged(double value)
{
    _ogl_viewports->current_viewport()->_cam._near = float(value);
    update_viewports();
}

void Main_window::on_dSpinB_far_plane_valueChanged(double value)
{
    _ogl_viewports->current_viewport()->_cam._far = float(value);
    update_viewports();
}

void Main_window::on_spinB_aperture_valueChanged(int value)
{
    _ogl_viewports->current_viewport()->_cam.set_fov_deg(float(value));
    update_viewports();
}

void Main_window::on_spinBox_valueChanged(int value)
{
    // The grid's buffers are GL objects of the shared context group.
    make_gl_current();
    Marching_cubes::set_resolution(Vec3i_cu(value, value, value));
    update_viewports();
}

void Main_window::on_actionLoad_Obj_triggered()
{
    const QString file =
        QFileDialog::getOpenFileName(this, tr("Load mesh"), "./resource/meshes", tr("*.off *.obj"));
    if (!file.isEmpty()) load_mesh(file);
    update_viewports();
}

// -----------------------------------------------------------------------------
// Mesh files
// -----------------------------------------------------------------------------

void Main_window::message_box(QMessageBox::Icon icon, const QString& title, const QString& text)
{
    QMessageBox box(icon, title, text, QMessageBox::Ok, this);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void Main_window::load_mesh(const QString& path)
{
    // A mesh object fills GL buffers.
    make_gl_current();
    const Mesh_load_result r = load_mesh_file(path, *g_scene_tree);
    switch (r.kind) {
    case Mesh_load_result::EMPTY_PATH:
        break;
    case Mesh_load_result::MISSING:
    case Mesh_load_result::UNSUPPORTED:
        message_box(QMessageBox::Warning, "Error", r.message);
        return;
    case Mesh_load_result::NO_MESH:
        message_box(QMessageBox::Information, "Error", r.message);
        break;
    case Mesh_load_result::LOADED:
        enable_gui_animesh(false);
        enable_gui_mesh(true);
        break;
    }
    update_viewports();
}

void Main_window::load_fbx(const QString& path)
{
    if (path.isEmpty()) return;
    if (QFileInfo(path).suffix().toLower() != "fbx") {
        message_box(QMessageBox::Information, "Error !", "this is not a FBX file: " + path + "\n");
        return;
    }
    if (!QFile(path).exists()) {
        message_box(QMessageBox::Information, "Error !", "Can't' find " + path + "\n");
        return;
    }
    // No reader handles FBX files: there is nothing to load.
    make_gl_current();
    std::unique_ptr<Loader::Base_loader> loader(
        Loader::make_loader(QFile::encodeName(path).toStdString()));
    if (!loader) return;
    const int kinds = loader->fill_scene(*g_scene_tree, 0);
    if (kinds & 2) enable_gui_mesh(true);
    if (kinds & 4) enable_gui_animesh(true);
}
