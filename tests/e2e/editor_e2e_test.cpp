// The editor as a user starts it: the program binary, run from the project folder on an X
// server of its own, looked at and driven from outside its process.

#include "support/hidden_gl_context.hpp"
#include "support/private_display.hpp"
#include "support/scratch_dir.hpp"

#include <QColor>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using namespace std::chrono_literals;

std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A client of the private display; X errors (a window that went away) are noted, not fatal.
int g_x_errors = 0;
int note_x_error(Display*, XErrorEvent*)
{
    ++g_x_errors;
    return 0;
}

struct X_client
{
    explicit X_client(const std::string& name) : dpy(XOpenDisplay(name.c_str()))
    {
        XSetErrorHandler(note_x_error);
    }
    ~X_client()
    {
        if (dpy) XCloseDisplay(dpy);
    }

    /// The viewable top-level window titled title, or 0.
    Window find_window(const char* title)
    {
        Window root_ret, parent, *children = nullptr;
        unsigned n = 0;
        Window found = 0;
        if (!XQueryTree(dpy, DefaultRootWindow(dpy), &root_ret, &parent, &children, &n)) return 0;
        for (unsigned i = 0; i < n && !found; ++i) {
            char* name = nullptr;
            XWindowAttributes a;
            if (XFetchName(dpy, children[i], &name) && name && std::string(name) == title &&
                XGetWindowAttributes(dpy, children[i], &a) && a.map_state == IsViewable)
                found = children[i];
            if (name) XFree(name);
        }
        if (children) XFree(children);
        return found;
    }

    /// The whole screen, as the X server holds it.
    QImage screenshot()
    {
        const int w = DisplayWidth(dpy, 0), h = DisplayHeight(dpy, 0);
        XImage* xi = XGetImage(dpy, DefaultRootWindow(dpy), 0, 0, w, h, AllPlanes, ZPixmap);
        if (!xi) return QImage();
        QImage img(w, h, QImage::Format_RGB32);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const unsigned long p = XGetPixel(xi, x, y);
                img.setPixel(x, y, qRgb((p >> 16) & 0xff, (p >> 8) & 0xff, p & 0xff));
            }
        XDestroyImage(xi);
        return img;
    }

    /// Presses and releases key in window, as the keyboard would.
    void type_key(Window w, KeySym key)
    {
        XSetInputFocus(dpy, w, RevertToParent, CurrentTime);
        const KeyCode code = XKeysymToKeycode(dpy, key);
        XTestFakeKeyEvent(dpy, code, True, CurrentTime);
        XTestFakeKeyEvent(dpy, code, False, CurrentTime);
        XFlush(dpy);
    }

    Display* dpy;
};

/// What a picture of the start-up scene shows inside the viewport area.
struct Picture_facts
{
    int grid = 0;       ///< pixels of the grey ground grid
    int box = 0;        ///< white pixels: the implicit surface's box
    int surface = 0;    ///< lit bluish pixels within the box's extent
    QRect box_rect;     ///< the white pixels' extent
    QRect surface_rect; ///< the surface pixels' extent

    /// Grid, box and a surface inside the box.
    bool shows_start_scene() const
    {
        return grid > 1000 && box > 40 && surface > 40 && box_rect.contains(surface_rect);
    }
};

bool near(QRgb c, int r, int g, int b, int tol)
{
    return std::abs(qRed(c) - r) <= tol && std::abs(qGreen(c) - g) <= tol &&
           std::abs(qBlue(c) - b) <= tol;
}

Picture_facts picture_facts(const QImage& img, const QRect& area)
{
    Picture_facts f;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb c = img.pixel(x, y);
            if (qRed(c) >= 250 && qGreen(c) >= 250 && qBlue(c) >= 250) {
                ++f.box;
                f.box_rect |= QRect(x, y, 1, 1);
            } else if (near(c, 77, 77, 77, 3)) {
                ++f.grid; // the grid's (0.3, 0.3, 0.3)
            }
        }
    for (int y = f.box_rect.top(); y <= f.box_rect.bottom(); ++y)
        for (int x = f.box_rect.left(); x <= f.box_rect.right(); ++x) {
            const QRgb c = img.pixel(x, y);
            // The surface's own colour is a light blue; the grid, its axes and the background
            // are grey, red, green or dark.
            if (qBlue(c) > qRed(c) + 20 && qBlue(c) > qGreen(c) + 10 && qBlue(c) > 60) {
                ++f.surface;
                f.surface_rect |= QRect(x, y, 1, 1);
            }
        }
    return f;
}

/// The editor binary started from the project folder on a private display, as a user starts it,
/// with a private runtime folder (so that Qt has nothing to warn about) and its output streams in
/// files.
struct Editor
{
    Editor(const Private_display& x, const std::vector<std::pair<QString, QString>>& extra = {})
    {
        const std::string runtime = dir.dir() + "runtime";
        std::filesystem::create_directory(runtime);
        std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
        const std::string supp = dir.write("lsan.supp", Hidden_gl_context::leak_suppressions());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", QString::fromStdString(x.name()));
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("QT_XCB_GL_INTEGRATION", "xcb_glx");
        env.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime));
        // A sanitized build checks for leaks at exit, as the test programs do.
        env.insert("ASAN_OPTIONS", "detect_leaks=1:intercept_tls_get_addr=0:print_suppressions=0");
        env.insert("LSAN_OPTIONS", QString::fromStdString("suppressions=" + supp));
        env.insert("LD_PRELOAD", QV_KEEP_MODULES);
        for (const auto& [k, v] : extra)
            env.insert(k, v);
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(QV_SOURCE_DIR);
        process.setStandardOutputFile(QString::fromStdString(out_file()));
        process.setStandardErrorFile(QString::fromStdString(err_file()));
        process.start(QV_EDITOR_BINARY, QStringList());
        started = process.waitForStarted(-1);
    }
    ~Editor()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(-1);
        }
    }
    std::string out_file() const { return dir.dir() + "out"; }
    std::string err_file() const { return dir.dir() + "err"; }
    bool running() { return process.state() == QProcess::Running; }
    /// The exit status once the editor has ended by itself, or -1 (a crash, or still running
    /// at the limit, which only bounds a failing run).
    int wait_exit(int limit_ms)
    {
        if (!process.waitForFinished(limit_ms)) return -1;
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    Scratch_dir dir;
    QProcess process;
    bool started = false;
};

} // namespace

TEST(Editor, shows_the_grid_and_the_surface_in_its_box_and_escape_ends_it)
{
    Private_display x;
    ASSERT_FALSE(x.name().empty()) << "Xvfb did not start";
    Editor editor(x);
    ASSERT_TRUE(editor.started);
    X_client xc(x.name());
    ASSERT_NE(xc.dpy, nullptr);

    // The viewport fills the window right of the settings and below the tool bar.
    const QRect viewport_area(300, 100, 980, 640);
    Window win = 0;
    QImage shot;
    Picture_facts f;
    // Polls until the first frame is on the screen; the limit only bounds a failing run.
    const auto limit = std::chrono::steady_clock::now() + 180s;
    while (std::chrono::steady_clock::now() < limit && editor.running()) {
        if (!win) win = xc.find_window("Quorval");
        if (win) {
            shot = xc.screenshot();
            f = picture_facts(shot, viewport_area);
            if (f.shows_start_scene()) break;
        }
        std::this_thread::sleep_for(200ms);
    }
    shot.save(QString(QV_BINARY_DIR) + "/editor_e2e_window.png");
    ASSERT_NE(win, 0u) << "no window titled Quorval; standard error:\n"
                       << read_file(editor.err_file());

    XWindowAttributes a;
    XGetWindowAttributes(xc.dpy, win, &a);
    EXPECT_EQ(a.width, 1300);
    EXPECT_EQ(a.height, 800);
    // The grid, and the surface inside its white box: at the start-up camera's distance the
    // object covers a few hundred pixels.
    EXPECT_TRUE(f.shows_start_scene())
        << "grid " << f.grid << ", box " << f.box << ", surface " << f.surface << " px; box at "
        << f.box_rect.x() << "," << f.box_rect.y() << " " << f.box_rect.width() << "x"
        << f.box_rect.height() << "; see editor_e2e_window.png";

    xc.type_key(win, XK_Escape);
    EXPECT_EQ(editor.wait_exit(120000), 0);
    EXPECT_EQ(read_file(editor.err_file()), "");
}

TEST(Editor, refuses_to_start_without_the_opengl_features_it_needs)
{
    Private_display x;
    ASSERT_FALSE(x.name().empty()) << "Xvfb did not start";
    Editor editor(x, {{"MESA_GL_VERSION_OVERRIDE", "1.4"}});
    ASSERT_TRUE(editor.started);
    // exit(-1) is status 255.
    EXPECT_EQ(editor.wait_exit(120000), 255);
    EXPECT_EQ(read_file(editor.err_file()),
              "Cannot initialize glew: required OpenGL extensions missing.");
}
