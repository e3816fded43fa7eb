#pragma once

// The editor's main window as the program builds it, for in-process tests and benchmarks: the
// scene tree first, the window next (which starts OpenGL and creates the first HRBF object);
// torn down in the program's order, with a context of the window current. A QApplication must
// exist.

#include "global.hpp"
#include "qt_gui/main_window.hpp"
#include "qt_gui/ogl_viewports.hpp"
#include "scene_tree/scene_tree.hpp"

#include <QApplication>
#include <QElapsedTimer>
#include <QWindow>

#include <memory>

class Editor_window
{
public:
    /// With grid_resolution, the marching-cubes resolution is set through its spin box: a coarse
    /// grid keeps tests of the window quick, and nothing of the window depends on it.
    explicit Editor_window(int grid_resolution = 0)
    {
        init_global_datas();
        _w = std::make_unique<Main_window>();
        if (grid_resolution > 0) _w->spinBox->setValue(grid_resolution);
    }
    ~Editor_window()
    {
        _w->make_gl_current();
        clean_global_data();
        _w.reset();
    }
    Editor_window(const Editor_window&) = delete;
    Editor_window& operator=(const Editor_window&) = delete;

    Main_window& operator*() { return *_w; }
    Main_window* operator->() { return _w.get(); }
    OGL_viewports& viewports() { return *_w->viewports(); }
    OGL_widget* viewport(int i) { return viewports().get_viewports().at(i); }

    /// Shows the window and handles events until it is exposed and its layouts are settled;
    /// false when that did not happen (the limit only bounds a failing run).
    bool show()
    {
        _w->show();
        QElapsedTimer t;
        t.start();
        while (!(_w->windowHandle() && _w->windowHandle()->isExposed()) && t.elapsed() < 60000)
            QApplication::processEvents(QEventLoop::AllEvents, 50);
        settle();
        return _w->windowHandle() && _w->windowHandle()->isExposed();
    }

    /// Handles the pending events: new widgets are shown and laid out.
    static void settle()
    {
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }

private:
    std::unique_ptr<Main_window> _w;
};
