/*
 * Checks that GlShoot writes the window's pixels to numbered BMP files and keeps its count right
 * when it is moved, when a write fails and when numbers outgrow four digits. Tests that look at
 * pixels draw a known frame with paint_frame, call shoot, then load the BMP back through QImage.
 * get_file_name gives the name of the last shot, so its number is one less than get_frame_nb. The
 * drawing needs a current GL context whose window is at least k_size pixels wide and high.
 */
#include "utils/gl_utils/glshoot.hpp"

#include "support/gl_test_env.hpp"
#include "support/move_only.hpp"

#include <QFileInfo>
#include <QGLWidget>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

const int k_size = 64; // the test widget's size

// Clears the window's colour buffer, then the top-left 4 by 4 pixels in red.
void paint_frame(float r, float g, float b)
{
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDrawBuffer(GL_BACK);
    glViewport(0, 0, k_size, k_size);
    // glClear obeys the scissor box, so the scissor test must be off for the full clear and on for
    // the red patch.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(r, g, b, 1.f);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    // GL counts rows from the bottom, so the top four rows start at y = 64 - 4 = 60.
    glScissor(0, k_size - 4, 4, 4);
    glClearColor(1.f, 0.f, 0.f, 1.f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    glFinish();
}

bool exists(const std::string& path)
{
    return QFileInfo(QString::fromStdString(path)).exists();
}

} // namespace

TEST(GlShoot, files_are_numbered_from_0000)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string d = dir.path().toStdString();
    GlShoot shot(4, 4, d, "shot");
    paint_frame(0.f, 0.f, 1.f);
    shot.shoot();
    EXPECT_TRUE(exists(d + "/shot_0000.bmp"));
    EXPECT_EQ(shot.get_file_name("bmp"), d + "/shot_0000.bmp");
    // One shot is already taken, so ten more use numbers 1 to 10 and bring the count to 11.
    for (int i = 1; i <= 10; ++i)
        shot.shoot();
    EXPECT_TRUE(exists(d + "/shot_0010.bmp"));
    EXPECT_FALSE(exists(d + "/shot_0011.bmp"));
    EXPECT_EQ(shot.get_frame_nb(), 11);
}

TEST(GlShoot, a_moved_writer_goes_on_with_its_numbering)
{
    static_assert(is_move_only_v<GlShoot>, "two writers would write the same files");
    GlShoot from(1, 1, "./resource", "shot");
    from.gl_shoot();
    GlShoot shot(std::move(from));
    shot.gl_shoot();
    EXPECT_EQ(shot.get_frame_nb(), 2);
    EXPECT_EQ(shot.get_file_name("bmp"), "./resource/shot_0001.bmp");
}

TEST(GlShoot, numbers_above_9999_keep_all_their_digits)
{
    GlShoot shot(1, 1, "./resource", "shot");
    // 10001 shots carry numbers 0 to 10000; the last needs five digits, which the padding to four
    // must not cut.
    for (int i = 0; i < 10001; ++i)
        shot.gl_shoot();
    EXPECT_EQ(shot.get_file_name("bmp"), "./resource/shot_10000.bmp");
    // An empty directory gives a prefix starting with "/".
    GlShoot root(0, 0, "", "x");
    root.gl_shoot();
    EXPECT_EQ(root.get_file_name("png"), "/x_0000.png");
}

TEST(GlShoot, a_missing_folder_warns_and_still_counts)
{
    const std::string d = "/nonexistent-quorval-folder";
    GlShoot shot(4, 4, d, "shot");
    paint_frame(0.f, 1.f, 0.f);
    testing::internal::CaptureStdout();
    shot.shoot();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "WARNING: Was not able to write '" + d + "/shot_0000.bmp'\n");
    EXPECT_EQ(shot.get_frame_nb(), 1);
    // The failed write has used up number 0, so the second warning names 0001.
    testing::internal::CaptureStdout();
    shot.shoot();
    EXPECT_NE(testing::internal::GetCapturedStdout().find("shot_0001.bmp"), std::string::npos);
}

TEST(GlShoot, an_empty_image_is_refused_by_the_writer)
{
    QTemporaryDir dir;
    GlShoot shot(0, 0, dir.path().toStdString(), "shot");
    testing::internal::CaptureStdout();
    shot.shoot();
    EXPECT_EQ(testing::internal::GetCapturedStdout().rfind("WARNING: Was not able to write '", 0),
              0u);
    EXPECT_EQ(shot.get_frame_nb(), 1);
}

TEST(GlShoot, the_file_holds_the_screen_top_row_first)
{
    QTemporaryDir dir;
    const std::string d = dir.path().toStdString();
    GlShoot shot(10, 10, d, "shot");
    shot.set_img_size(k_size, k_size);
    // In 8-bit channels 0.2, 0.4 and 0.6 become 51, 102 and 153, the values expected below.
    paint_frame(0.2f, 0.4f, 0.6f);
    shot.shoot();
    QImage img(QString::fromStdString(d + "/shot_0000.bmp"));
    ASSERT_FALSE(img.isNull());
    EXPECT_EQ(img.width(), k_size);
    EXPECT_EQ(img.height(), k_size);
    // Top-left of the file is the top-left of the screen.
    EXPECT_EQ(img.pixel(0, 0), qRgb(255, 0, 0));
    // (3, 3) is the last red pixel on the diagonal and (4, 4) the first cleared one, which pins
    // the patch's size.
    EXPECT_EQ(img.pixel(3, 3), qRgb(255, 0, 0));
    EXPECT_EQ(img.pixel(4, 4), qRgb(51, 102, 153));
    // The cleared colour everywhere else.
    EXPECT_EQ(img.pixel(0, k_size - 1), qRgb(51, 102, 153));
    EXPECT_EQ(img.pixel(k_size - 1, k_size - 1), qRgb(51, 102, 153));
    EXPECT_EQ(img.pixel(k_size / 2, k_size / 3), qRgb(51, 102, 153));

    GLint read_buffer = 0, align = 0;
    glGetIntegerv(GL_READ_BUFFER, &read_buffer);
    glGetIntegerv(GL_PACK_ALIGNMENT, &align);
    EXPECT_EQ(read_buffer, GL_BACK);
    EXPECT_EQ(align, 1);
    // shoot leaves the pack alignment at 1; this puts back GL's default of 4 for whatever runs
    // next in the context.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
}

// The viewport container shoots right after the widget has swapped its buffers.
TEST(GlShoot, a_shot_after_the_swap_holds_the_frame)
{
    QTemporaryDir dir;
    const std::string d = dir.path().toStdString();
    GlShoot shot(k_size, k_size, d, "shot");
    paint_frame(0.2f, 0.4f, 0.6f);
    Gl_test_env::widget()->swapBuffers();
    shot.shoot();
    QImage img(QString::fromStdString(d + "/shot_0000.bmp"));
    ASSERT_FALSE(img.isNull());
    EXPECT_EQ(img.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(img.pixel(k_size / 2, k_size / 2), qRgb(51, 102, 153));
}

TEST(GlShoot_death, negative_sizes_are_refused)
{
    // The statement runs in a child process, and the pattern is matched against its standard
    // error, here the text of the failed assertion.
    EXPECT_DEATH(GlShoot(-1, 2, ".", "s"), "_size_x >= 0");
    EXPECT_DEATH(GlShoot(2, -1, ".", "s"), "_size_y >= 0");
    GlShoot shot(1, 1, ".", "s");
    EXPECT_DEATH(shot.set_img_size(-5, 1), "size_x >= 0");
    EXPECT_DEATH(shot.set_img_size(1, -5), "size_y >= 0");
}
