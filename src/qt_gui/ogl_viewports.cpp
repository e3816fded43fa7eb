/*
 * Builds the arrangement of viewports, redraws them together and tracks which one is current.
 * set_viewports_layout() tears down the old arrangement, has a gen_ function build frames and
 * viewports, then makes the first one current. _frames and _viewports grow in step, so one id
 * indexes both lists. A click in a viewport goes to its frame, whose active() signal leads to
 * active_viewport_slot(), which moves the red border, the focus and the current context.
 */
#include "qt_gui/ogl_viewports.hpp"

#include "global.hpp"
#include "qt_gui/draw_once.hpp"
#include "qt_gui/frame_rate_stats.hpp"
#include "qt_gui/ogl_widget_hidden.hpp"
#include "qt_gui/viewport_frame.hpp"
#include "rendering/scene_renderer.hpp"
#include "utils/gl_utils/glshoot.hpp"

#include <QEvent>
#include <QSplitter>
#include <QVBoxLayout>

#include <cassert>

OGL_viewports::OGL_viewports(QWidget* parent, Main_window* main_window)
    : QFrame(parent), _current_viewport(nullptr), _hidden_widget(nullptr), _main_layout(nullptr),
      _main_window(main_window), _frame_count(0)
{
    _hidden_widget = new OGL_widget_hidden(this);
    _hidden_widget->setGeometry(QRect(0, 0, 0, 0));
    _hidden_widget->setVisible(false);
    // GLEW start-up and the process-wide OpenGL set-up, before any viewport exists.
    draw_once(_hidden_widget);
    _hidden_widget->makeCurrent();

    // One per process; a second container (in tests) replaces it.
    delete g_oglss;
    // The size given here is provisional: updateGL() sets the viewport's real size before each
    // shot.
    g_oglss = new GlShoot(10, 10, g_write_dir, "shot");

    set_viewports_layout(SINGLE);
}

OGL_viewports::~OGL_viewports() {}

// -----------------------------------------------------------------------------
// Arrangements
// -----------------------------------------------------------------------------

void OGL_viewports::set_viewports_layout(Layout_e layout)
{
    // The old arrangement has to go first: a widget that already has a layout does not accept
    // another, and the new ids count from 0 in emptied lists.
    erase_viewports();
    switch (layout) {
    case SINGLE:
        _main_layout = gen_single();
        break;
    case VDOUBLE:
        _main_layout = gen_vdouble();
        break;
    case HDOUBLE:
        _main_layout = gen_hdouble();
        break;
    case FOUR:
        _main_layout = gen_four();
        break;
    }
    setLayout(_main_layout);
    first_viewport_as_active();
}

void OGL_viewports::erase_viewports()
{
    // Closing a viewport sends the pointer's leave event, which redraws all viewports: none of
    // the old ones may be in the list by then.
    std::vector<OGL_widget*> old;
    old.swap(_viewports);
    _current_viewport = nullptr;
    for (OGL_widget* v : old) {
        // Viewports are deleted before their frames, and frames before the splitters. Each is a
        // child of the next, and a Qt parent deletes its remaining children, so the opposite order
        // would leave dangling pointers in these lists.
        v->close();
        delete v;
    }
    for (Viewport_frame* f : _frames)
        delete f;
    _frames.clear();
    // The row splitters of four viewports go with the splitter that holds them.
    for (QSplitter* s : findChildren<QSplitter*>(QString(), Qt::FindDirectChildrenOnly))
        delete s;
    // Deleting a layout leaves its widgets alone, which is why they are deleted separately above.
    // On the first call the pointer is null and the delete does nothing.
    delete _main_layout;
    _main_layout = nullptr;
}

void OGL_viewports::first_viewport_as_active()
{
    assert(_viewports.size() > 0);
    // Unlike active_viewport_slot(), this emits no active_viewport_changed(), so a layout change
    // does not announce its new current viewport.
    _current_viewport = _viewports[0];
    set_frame_border_color(_frames[0], 255, 0, 0);
    _current_viewport->setFocus(Qt::OtherFocusReason);
    _current_viewport->makeCurrent();
}

QLayout* OGL_viewports::new_outer_layout()
{
    QVBoxLayout* l = new QVBoxLayout();
    l->setSpacing(0);
    l->setContentsMargins(0, 0, 0, 0);
    return l;
}

QSplitter* OGL_viewports::new_splitter(Qt::Orientation o)
{
    // The splitter starts as a direct child of this widget. In the arrangement of four, adding a
    // row to the outer splitter reparents it, so erase_viewports() finds only the outer one.
    QSplitter* s = new QSplitter(this);
    s->setOrientation(o);
    s->setContentsMargins(0, 0, 0, 0);
    s->setHandleWidth(3);
    return s;
}

Viewport_frame* OGL_viewports::new_viewport_frame(QWidget* parent, int id)
{
    Viewport_frame* f = new Viewport_frame(parent, id);
    f->setFrameShape(QFrame::Box);
    f->setFrameShadow(QFrame::Plain);
    f->setLineWidth(1);
    f->setStyleSheet("color: rgb(0, 0, 0);");
    connect(f, SIGNAL(active(int)), this, SLOT(active_viewport_slot(int)));
    // The position in _frames has to equal id, because active_viewport_slot() uses the id as an
    // index. Frames must therefore be created in id order.
    _frames.push_back(f);
    QVBoxLayout* l = new QVBoxLayout(f);
    l->setSpacing(0);
    l->setContentsMargins(0, 0, 0, 0);
    return f;
}

OGL_widget* OGL_viewports::new_viewport(Viewport_frame* frame)
{
    OGL_widget* v = new OGL_widget(frame, _hidden_widget, _main_window);
    connect(v, SIGNAL(drawing()), this, SLOT(incr_frame_count()));
    connect(v, SIGNAL(clicked()), frame, SLOT(activate()));
    connect(v, SIGNAL(input_handled()), this, SIGNAL(viewport_input_handled()));
    v->setMinimumSize(4, 4);
    // The viewport's own OpenGL set-up, also while the window is not shown yet.
    draw_once(v);
    _viewports.push_back(v);
    // Relies on the layout that new_viewport_frame() gave the frame.
    frame->layout()->addWidget(v);
    return v;
}

QLayout* OGL_viewports::gen_single()
{
    QLayout* outer = new_outer_layout();
    Viewport_frame* f = new_viewport_frame(this, 0);
    new_viewport(f);
    outer->addWidget(f);
    return outer;
}

QLayout* OGL_viewports::gen_vdouble()
{
    return gen_pair(Qt::Horizontal);
}

QLayout* OGL_viewports::gen_hdouble()
{
    return gen_pair(Qt::Vertical);
}

QLayout* OGL_viewports::gen_pair(Qt::Orientation o)
{
    QLayout* outer = new_outer_layout();
    QSplitter* s = new_splitter(o);
    outer->addWidget(s);
    for (int id = 0; id < 2; ++id) {
        Viewport_frame* f = new_viewport_frame(s, id);
        new_viewport(f);
        s->addWidget(f);
    }
    return outer;
}

QLayout* OGL_viewports::gen_four()
{
    QLayout* outer = new_outer_layout();
    QSplitter* rows = new_splitter(Qt::Vertical);
    outer->addWidget(rows);
    int id = 0;
    for (int r = 0; r < 2; ++r) {
        QSplitter* row = new_splitter(Qt::Horizontal);
        rows->addWidget(row);
        // id runs on across the rows, so it equals 2 * r + c: 0 and 1 on top, 2 and 3 below.
        for (int c = 0; c < 2; ++c, ++id) {
            Viewport_frame* f = new_viewport_frame(row, id);
            new_viewport(f);
            row->addWidget(f);
        }
    }
    return outer;
}

// -----------------------------------------------------------------------------
// Redraw and statistics
// -----------------------------------------------------------------------------

void OGL_viewports::updateGL()
{
    // Process-wide: the statistics survive layout changes.
    static Frame_rate_stats stats;

    // Between two arrangements there is nothing to draw.
    if (_viewports.empty()) return;
    _viewports[0]->makeCurrent();
    _frame_timer.start();
    for (OGL_widget* v : _viewports) {
        v->updateGL();
        // The shot is taken right after the current viewport is drawn, before the loop moves on to
        // another one.
        if (g_shooting_state && v == _current_viewport) {
            g_oglss->set_img_size(v->width(), v->height());
            g_oglss->shoot();
        }
    }
    // This is the size of the whole container, not of one viewport; the statistics get null
    // instead when no viewport is current.
    const QSize res = size();
    if (std::optional<QString> text =
            stats.end_pass(_frame_timer.nsecsElapsed(), _current_viewport ? &res : nullptr))
        emit update_status(*text);
}

void OGL_viewports::incr_frame_count()
{
    // Counts the drawing() signals of all viewports, not the passes of updateGL(), and is not
    // reset by a layout change.
    _frame_count += 1;
    emit frame_count_changed(_frame_count);
}

void OGL_viewports::active_viewport_slot(int id)
{
    // Every border goes back to black first, so the previously current frame need not be known. id
    // must be a valid index into both lists.
    for (Viewport_frame* f : _frames)
        set_frame_border_color(f, 0, 0, 0);
    set_frame_border_color(_frames[id], 255, 0, 0);
    _current_viewport = _viewports[id];
    _current_viewport->setFocus(Qt::OtherFocusReason);
    _current_viewport->makeCurrent();
    emit active_viewport_changed(id);
}

void OGL_viewports::enterEvent(QEvent* e)
{
    // The focus goes to the current viewport even if the pointer enters over another one; only
    // activation changes which is current.
    if (_current_viewport) _current_viewport->setFocus(Qt::OtherFocusReason);
    e->ignore();
}

void OGL_viewports::set_frame_border_color(Viewport_frame* frame, int r, int g, int b)
{
    frame->setStyleSheet("color: rgb(" + QString::number(r) + ", " + QString::number(g) + ", " +
                         QString::number(b) + ");");
}

// -----------------------------------------------------------------------------
// Settings passed to every viewport
// -----------------------------------------------------------------------------

void OGL_viewports::set_gizmo(Gizmo::Gizmo_t kind)
{
    // The setting reaches the viewports that exist now. No copy is kept here, so those created by
    // a later layout change do not receive it from this class. The same holds for the setters
    // below.
    for (OGL_widget* v : _viewports)
        v->set_gizmo(kind);
}

void OGL_viewports::show_gizmo(bool shown)
{
    for (OGL_widget* v : _viewports)
        v->_draw_gizmo = shown;
}

void OGL_viewports::set_gizmo_pivot(EIO_Selection::Pivot_t p)
{
    for (OGL_widget* v : _viewports)
        v->set_gizmo_pivot(p);
}

void OGL_viewports::set_gizmo_dir(EIO_Selection::Dir_t d)
{
    for (OGL_widget* v : _viewports)
        v->set_gizmo_dir(d);
}

void OGL_viewports::set_cam_pivot(EOGL_widget::Pivot_t mode)
{
    for (OGL_widget* v : _viewports)
        v->_pivot_mode = mode;
}

void OGL_viewports::set_alpha_strength(float alpha)
{
    // Clamps to the range 0 to 1: 1.4 becomes 1 and -0.2 becomes 0. Viewports that have no
    // renderer are skipped.
    const float a = alpha > 1.f ? 1.f : (alpha < 0.f ? 0.f : alpha);
    for (OGL_widget* v : _viewports)
        if (v->_renderer) v->_renderer->set_peel_alpha(a);
}
