#include "global.hpp"
#include "qt_gui/main_window.hpp"
#include "utils/heap_growth.hpp"

#include <QApplication>

int main(int argc, char** argv)
{
    Heap_growth::apply();
    QApplication app(argc, argv);
    init_global_datas();
    int status = 0;
    {
        // Refuses to start, with status -1, when the OpenGL features the program needs are
        // missing.
        Main_window w;
        w.show();
        status = app.exec();
        // Scene objects release GL buffers: a context of the window must still be current.
        w.make_gl_current();
        clean_global_data();
    }
    return status;
}
