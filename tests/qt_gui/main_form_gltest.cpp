// The main form and its tool bar as built by the generated setupUi, on a plain window that
// records which of the main window's by-name slots run.

#include "qt_gui/eio_selection.hpp"
#include "qt_gui/toolbars/toolbar.hpp"
#include "qt_gui/toolbars/widget_gizmo.hpp"
#include "qt_gui/toolbars/widget_viewports.hpp"
#include "ui_main_window.h"

#include <QComboBox>
#include <QFile>
#include <QMainWindow>
#include <QToolButton>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

/// A window with the slots the main window connects by name, counting their calls.
class Probe_window : public QMainWindow, public Ui::MainWindow
{
    Q_OBJECT

public:
    // Keeps the order of the calls as well as their number, so one comparison shows both a missing
    // slot and one that ran twice.
    std::vector<std::string> calls;

public slots:
    // The slot names follow Qt's on_object_signal pattern, by which setupUi finds them. Renaming a
    // widget or a slot still compiles but drops the connection, with at most a warning at run
    // time.
    void on_actionExit_triggered() { calls.push_back("exit"); }
    void on_dSpinB_near_plane_valueChanged(double) { calls.push_back("near"); }
    void on_dSpinB_far_plane_valueChanged(double) { calls.push_back("far"); }
    void on_actionLoad_Obj_triggered() { calls.push_back("load"); }
    void on_spinBox_valueChanged(int) { calls.push_back("resolution"); }
    void on_spinB_aperture_valueChanged(int) { calls.push_back("fov"); }
};

// Global because a Qt message handler is a plain function and cannot carry state of its own; a
// test has to clear it before recording.
std::vector<std::string> g_qt_messages;

void record_message(QtMsgType, const QMessageLogContext&, const QString& msg)
{
    g_qt_messages.push_back(msg.toStdString());
}

// One expected value: the object name to look up, the Qt property to read from it and what that
// property must hold.
struct Property
{
    const char* object;
    const char* name;
    QVariant value;
};

} // namespace

TEST(Main_form, no_slot_runs_while_the_form_is_built_and_each_is_connected_by_name)
{
    Probe_window w;
    w.setupUi(&w);
    // The form sets its initial values before it connects slots by name, so building it must not
    // trigger a slot. In a window with real slots, such an early call could reach members that are
    // not ready yet.
    EXPECT_TRUE(w.calls.empty());

    // Each value differs from the one the form starts with (50, 1, 1000 and 64), because a spin
    // box emits valueChanged only when its value really changes.
    w.spinB_aperture->setValue(60);
    w.dSpinB_near_plane->setValue(2);
    w.dSpinB_far_plane->setValue(500);
    w.spinBox->setValue(32);
    w.actionLoad_Obj->trigger();
    w.actionExit->trigger();
    EXPECT_EQ(w.calls,
              (std::vector<std::string>{"fov", "near", "far", "resolution", "load", "exit"}));
}

TEST(Main_form, widgets_ranges_texts_and_states)
{
    g_qt_messages.clear();
    // The recorder is installed only around the building of the form and the previous handler is
    // put back before the checks, so later messages go their usual way.
    QtMessageHandler old = qInstallMessageHandler(record_message);
    Probe_window w;
    w.setupUi(&w);
    qInstallMessageHandler(old);
    // A missing or unreadable icon would have been reported here.
    EXPECT_TRUE(g_qt_messages.empty()) << g_qt_messages.front();

    // The tool tip is compared as markup, character for character, not as the text the user sees.
    const QString rich = "<html><head/><body><p>Rotate with trackball</p></body></html>";
    const std::vector<Property> table = {
        {"MainWindow", "windowTitle", "Morvane"},
        {"MainWindow", "size", QSize(1550, 823)},
        {"MainWindow", "dockNestingEnabled", true},
        {"Settings_obj", "minimumSize", QSize(215, 0)},
        {"Settings_obj", "maximumSize", QSize(265, 16777215)},
        {"Settings_obj", "count", 2},
        {"Settings_obj", "currentIndex", 0},
        {"box_camera", "title", "Camera"},
        {"lbl_camera_aperture", "text", "fov: "},
        {"lbl_near_plane", "text", "Near: "},
        {"lbl_far_plane", "text", " Far: "},
        {"label", "text", "Resolution marching cubes"},
        {"spinB_aperture", "minimum", 5},
        {"spinB_aperture", "maximum", 170},
        {"spinB_aperture", "singleStep", 5},
        {"spinB_aperture", "value", 50},
        {"dSpinB_near_plane", "minimum", 0.01},
        {"dSpinB_near_plane", "maximum", 99.99},
        {"dSpinB_near_plane", "singleStep", 1.0},
        {"dSpinB_near_plane", "decimals", 2},
        {"dSpinB_near_plane", "value", 1.0},
        {"dSpinB_far_plane", "minimum", 1.0},
        {"dSpinB_far_plane", "maximum", 100000.0},
        {"dSpinB_far_plane", "singleStep", 10.0},
        {"dSpinB_far_plane", "decimals", 0},
        {"dSpinB_far_plane", "value", 1000.0},
        {"spinBox", "minimum", 4},
        {"spinBox", "maximum", 512},
        {"spinBox", "singleStep", 4},
        {"spinBox", "value", 64},
        {"viewports_frame", "styleSheet", "color: rgb(157, 157, 157);"},
        {"menuFile", "title", "File"},
        {"menuImport", "title", "import"},
        {"actionExit", "text", "Exit"},
        {"actionLoad_Obj", "text", "load mesh"},
        {"toolBar", "windowTitle", "Tools"},
        {"toolB_single", "toolTip", "Single viewport"},
        {"toolB_single", "checked", true},
        {"toolB_single", "autoExclusive", true},
        {"toolB_doubleH", "toolTip", "Two viewports (Horizontal split)"},
        {"toolB_doubleH", "checked", false},
        {"toolB_doubleV", "toolTip", "Two viewports (Vertical split)"},
        {"toolB_four", "toolTip", "Four viewports"},
        {"toolB_four", "autoExclusive", true},
        {"toolB_show_gizmo", "toolTip", "Show gizmo"},
        {"toolB_show_gizmo", "checked", true},
        {"toolB_show_gizmo", "autoExclusive", false},
        {"toolB_translate", "toolTip", "Translate"},
        {"toolB_translate", "checked", true},
        {"toolB_translate", "autoExclusive", true},
        {"toolB_rotate", "toolTip", "Rotate"},
        {"toolB_rotate", "checked", false},
        {"toolB_trackball", "toolTip", rich},
        {"toolB_scale", "toolTip", "Scale"},
        {"toolB_scale", "enabled", false},
        {"toolB_scale", "autoExclusive", true},
    };
    for (const Property& p : table) {
        SCOPED_TRACE(std::string(p.object) + "." + p.name);
        // findChild searches the descendants of the window but not the window itself, so the main
        // window needs its own case.
        QObject* o = std::string(p.object) == "MainWindow" ? &w : w.findChild<QObject*>(p.object);
        // Ends the test here, since the next line goes through the pointer.
        ASSERT_NE(o, nullptr);
        // Reading a property that does not exist gives an invalid variant, which does not equal
        // the expected value, so a misspelt name in the table fails as well.
        EXPECT_EQ(o->property(p.name), p.value) << o->property(p.name).toString().toStdString();
    }

    // The tool-button forms, with their icon files (paths relative to the project folder).
    const std::vector<std::pair<const char*, const char*>> icons = {
        {"toolB_single", "viewport_single"},
        {"toolB_doubleH", "viewport_double_horz"},
        {"toolB_doubleV", "viewport_double_vert"},
        {"toolB_four", "viewport_four"},
        {"toolB_show_gizmo", "gizmo"},
        {"toolB_translate", "translate"},
        {"toolB_rotate", "rotate"},
        {"toolB_trackball", "trackball"},
        {"toolB_scale", "scale"},
    };
    for (const auto& [button, file] : icons) {
        SCOPED_TRACE(button);
        QToolButton* b = w.findChild<QToolButton*>(button);
        ASSERT_NE(b, nullptr);
        EXPECT_TRUE(b->isCheckable());
        EXPECT_TRUE(b->autoRaise());
        EXPECT_EQ(b->minimumSize(), QSize(36, 36));
        EXPECT_EQ(b->iconSize(), QSize(32, 32));
        // The relative path depends on the working directory, so the test must run from the folder
        // that holds resource. The check after it goes further and asks for a real picture, as a
        // file can exist and still not be readable as an icon.
        EXPECT_TRUE(QFile::exists(QString("resource/icons/") + file + ".svg"));
        EXPECT_FALSE(b->icon().pixmap(32, 32).isNull());
    }
    EXPECT_TRUE(QFile::exists("resource/icons/logo/red_logo_white.svg"));

    // The orientation box: its entries in order with their EIO_Selection::Dir_t, "Local" first.
    QComboBox* dir = w.toolBar->_gizmo_dir_comboBox;
    ASSERT_NE(dir, nullptr);
    // The object name is not the member's name; a lookup or a connection by name has to use this
    // one.
    EXPECT_EQ(dir->objectName(), "pivot_comboBox");
    const std::vector<std::pair<QString, int>> entries = {{"Local", EIO_Selection::LOCAL},
                                                          {"Global", EIO_Selection::GLOBAL},
                                                          {"Normal", EIO_Selection::NORMAL},
                                                          {"View", EIO_Selection::VIEW}};
    // Must hold before the loop, which uses the box's index to read from the expected entries.
    ASSERT_EQ(dir->count(), int(entries.size()));
    for (int i = 0; i < dir->count(); ++i) {
        EXPECT_EQ(dir->itemText(i), entries[i].first);
        // The direction travels as an integer in the item's user data, so a reader can take it
        // from there and does not depend on the position or the text of the entry.
        EXPECT_EQ(dir->itemData(i, Qt::UserRole), QVariant(entries[i].second));
    }
    // The box therefore starts on "Local".
    EXPECT_EQ(dir->currentIndex(), 0);
    // What the tool bar does not create stays null.
    EXPECT_EQ(w.toolBar->_wgt_selection, nullptr);
    EXPECT_EQ(w.toolBar->_pivot_comboBox, nullptr);
    EXPECT_EQ(w.toolBar->_gizmo_pivot_comboBox, nullptr);
}

TEST(Main_form, layout_buttons_are_one_exclusive_group_and_show_gizmo_toggles_alone)
{
    Probe_window w;
    w.setupUi(&w);
    Widget_viewports* v = w.toolBar->_wgt_viewports;
    // Qt unchecks the other auto-exclusive buttons of the same parent, so choosing four viewports
    // releases the single one that was checked at the start.
    v->toolB_four->click();
    EXPECT_TRUE(v->toolB_four->isChecked());
    EXPECT_FALSE(v->toolB_single->isChecked());
    Widget_gizmo* g = w.toolBar->_wgt_gizmo;
    // Rotate replaces Translate, checked at the start, while the gizmo switch beside them is not
    // auto-exclusive and keeps its state.
    g->toolB_rotate->click();
    EXPECT_FALSE(g->toolB_translate->isChecked());
    EXPECT_TRUE(g->toolB_show_gizmo->isChecked());
    // The other direction: switching the gizmo off must leave the chosen tool checked, so that it
    // is still the current one when the gizmo is shown again.
    g->toolB_show_gizmo->click();
    EXPECT_FALSE(g->toolB_show_gizmo->isChecked());
    EXPECT_TRUE(g->toolB_rotate->isChecked());
}

#include "main_form_gltest.moc"
