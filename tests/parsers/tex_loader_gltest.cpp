/*
 * Loads image files through Tex_loader::load and inspects the resulting texture by querying
 * OpenGL, so a current GL context is required. Files that can't be loaded must give a null pointer
 * and an exact warning on standard error. The query helpers read whatever is bound to
 * GL_TEXTURE_2D, so a test binds the loaded texture before using them.
 */
#include "parsers/tex_loader.hpp"

#include "utils/gl_utils/gltex2d.hpp"

#include <gtest/gtest.h>

#include <QColor>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <fstream>
#include <memory>

namespace {

GLint tex_param(GLenum what)
{
    GLint v = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, what, &v);
    return v;
}

GLint level_param(int level, GLenum what)
{
    GLint v = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, what, &v);
    return v;
}

GLint bound_2d()
{
    GLint v = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &v);
    return v;
}

/// Loads with the standard error stream captured.
std::unique_ptr<GlTex2D> load(const std::string& path, std::string& err)
{
    testing::internal::CaptureStderr();
    std::unique_ptr<GlTex2D> tex(Loader::Tex_loader::load(path));
    err = testing::internal::GetCapturedStderr();
    return tex;
}

} // namespace

TEST(Tex_loader, missing_file_and_directory)
{
    QTemporaryDir dir;
    std::string err;
    const std::string missing = dir.path().toStdString() + "/none.png";
    EXPECT_EQ(load(missing, err), nullptr);
    EXPECT_EQ(err, "WARNING: can't load this texture. The file: " + missing + " does not exists\n");

    const std::string folder = dir.path().toStdString();
    // The folder exists, yet it must be reported with the same words as a missing file.
    EXPECT_EQ(load(folder, err), nullptr);
    EXPECT_EQ(err, "WARNING: can't load this texture. The file: " + folder + " does not exists\n");
}

TEST(Tex_loader, unsupported_file)
{
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/notes.png";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is loaded.
    std::ofstream(path) << "not an image\n";
    std::string err;
    EXPECT_EQ(load(path, err), nullptr);
    EXPECT_EQ(err, "WARNING: file type isn't supported for reading. Can't load this texture: " +
                       path + "\n");
}

TEST(Tex_loader, png_gives_a_mipmapped_repeating_texture_and_keeps_the_binding)
{
    QTemporaryDir dir;
    QImage img(4, 2, QImage::Format_ARGB32);
    img.fill(QColor(10, 20, 30));
    img.setPixelColor(0, 0, QColor(255, 0, 0)); // top-left in the file
    const QString path = dir.path() + "/img.png";
    ASSERT_TRUE(img.save(path));

    // A texture of the test's own is bound during the load. With 0 bound instead, a loader that
    // merely unbinds its texture at the end would pass the binding check too.
    GLuint mine = 0;
    glGenTextures(1, &mine);
    glBindTexture(GL_TEXTURE_2D, mine);
    std::string err;
    std::unique_ptr<GlTex2D> tex = load(path.toStdString(), err);
    ASSERT_NE(tex, nullptr);
    EXPECT_EQ(err, "");
    EXPECT_EQ(bound_2d(), (GLint)mine);

    glBindTexture(GL_TEXTURE_2D, tex->id());
    EXPECT_EQ(level_param(0, GL_TEXTURE_WIDTH), 4);
    EXPECT_EQ(level_param(0, GL_TEXTURE_HEIGHT), 2);
    // Each level halves the size, down to 1: 4x2, then 2x1, then 1x1.
    EXPECT_EQ(level_param(1, GL_TEXTURE_WIDTH), 2); // mipmaps generated
    EXPECT_EQ(level_param(2, GL_TEXTURE_WIDTH), 1);
    EXPECT_EQ(tex_param(GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_LINEAR);
    EXPECT_EQ(tex_param(GL_TEXTURE_WRAP_S), GL_REPEAT);
    EXPECT_EQ(tex_param(GL_TEXTURE_WRAP_T), GL_REPEAT);
    // OpenGL rows start at the bottom: the file's top-left pixel is in the last row.
    unsigned char px[4 * 4 * 2];
    // A row takes 4 pixels * 4 bytes = 16 bytes, already a multiple of the default pack alignment
    // of 4, so rows have no padding and the image fills the 32 bytes exactly.
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
    // Byte 16 starts the second row, where the red pixel must be. Byte 0 must hold the fill
    // colour's red, 10; an image that was not flipped would have the two swapped.
    EXPECT_EQ(px[4 * 4 + 0], 255);
    EXPECT_EQ(px[4 * 4 + 1], 0);
    EXPECT_EQ(px[0], 10);
    glBindTexture(GL_TEXTURE_2D, mine);
    // Destroyed here and not at the end of the scope, so that a GL error raised by the destruction
    // is still seen by the glGetError check below.
    tex.reset();
    glBindTexture(GL_TEXTURE_2D, 0);
    glDeleteTextures(1, &mine);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

TEST(Tex_loader, image_beyond_the_size_limit_is_scaled_down)
{
    GLint max_size = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max_size);
    ASSERT_GT(max_size, 0);
    QTemporaryDir dir;
    // One pixel over the limit in width and a single pixel high: scaling in proportion gives a
    // height slightly under 1, which must come out as 1 and not 0.
    QImage img(max_size + 1, 1, QImage::Format_ARGB32);
    img.fill(QColor(0, 0, 255));
    const QString path = dir.path() + "/wide.png";
    ASSERT_TRUE(img.save(path));

    std::string err;
    std::unique_ptr<GlTex2D> tex = load(path.toStdString(), err);
    ASSERT_NE(tex, nullptr);
    // Only the start of the message is compared: searching backwards from position 0 can match
    // nowhere else.
    EXPECT_EQ(err.rfind("WARNING: ", 0), 0u);
    glBindTexture(GL_TEXTURE_2D, tex->id());
    EXPECT_EQ(level_param(0, GL_TEXTURE_WIDTH), max_size);
    EXPECT_EQ(level_param(0, GL_TEXTURE_HEIGHT), 1);
    glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

TEST(Tex_loader, path_bytes_in_the_local_8_bit_encoding)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QString::fromUtf8("/t\xc3\xa9xture.png");
    QImage img(2, 2, QImage::Format_ARGB32);
    img.fill(QColor(1, 2, 3));
    ASSERT_TRUE(img.save(path));
    std::string err;
    // The loader gets the path as bytes in the encoding Qt uses for file names, the same one the
    // image was saved under. A plain toStdString would give UTF-8, which can differ from it.
    const std::unique_ptr<GlTex2D> tex = load(QFile::encodeName(path).toStdString(), err);
    EXPECT_NE(tex, nullptr) << err;
}
