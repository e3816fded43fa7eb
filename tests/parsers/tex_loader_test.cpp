// The decoding step of the texture loader, which needs no GL context.
#include "parsers/tex_loader.hpp"

#include "parsers/input_file.hpp"

#include "support/scratch_dir.hpp"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <string>

namespace {

// What one call of read_image gave: its return value, the image, which is null until something
// fills it, and the text sent to standard error.
struct Read_result
{
    bool ok;
    QImage image;
    std::string err;
};

// The file is opened before the capture starts, so err holds only what read_image itself prints.
// The path is passed again beside the open file, and it is the name the expected warnings show.
Read_result read(const std::string& path, int max_size)
{
    Loader::Input_file file(path);
    Read_result r;
    testing::internal::CaptureStderr();
    r.ok = Loader::Tex_loader::read_image(file, path, max_size, r.image);
    r.err = testing::internal::GetCapturedStderr();
    return r;
}

} // namespace

// An image beyond the texture size limit is read at the limit (the decoder scales where its
// format allows, so a large image is never held at full size), keeping its aspect.
TEST(Tex_loader_read, image_beyond_the_limit_is_read_scaled)
{
    Scratch_dir dir;
    struct Case
    {
        const char* name;
        int w, h, max_size, want_w, want_h;
    };
    // The longer side is brought to the limit and the other follows: 64x32 at 16 is divided by 4
    // and gives 16x8, 30x90 at 9 is divided by 10 and gives 3x9. For 100x1 at 10 the height would
    // be 0.1 and is kept at 1. The last two already fit: a side equal to the limit is not scaled,
    // and a smaller image is not enlarged.
    const Case cases[] = {
        {"wide.png", 64, 32, 16, 16, 8}, {"wide.jpg", 64, 32, 16, 16, 8},
        {"tall.jpg", 30, 90, 9, 3, 9},   {"strip.png", 100, 1, 10, 10, 1},
        {"limit.png", 16, 8, 16, 16, 8}, {"small.bmp", 3, 2, 16, 3, 2},
    };
    for (const Case& c : cases) {
        QImage img(c.w, c.h, QImage::Format_RGB32);
        img.fill(QColor(10, 200, 30));
        const std::string path = dir.dir() + c.name;
        ASSERT_TRUE(img.save(QString::fromStdString(path))) << c.name;
        const Read_result r = read(path, c.max_size);
        ASSERT_TRUE(r.ok) << c.name << r.err;
        EXPECT_EQ(r.image.width(), c.want_w) << c.name;
        EXPECT_EQ(r.image.height(), c.want_h) << c.name;
        // Strictly greater, so limit.png, 16 wide at a limit of 16, must load without a warning.
        const bool scaled = c.w > c.max_size || c.h > c.max_size;
        EXPECT_EQ(r.err, scaled ? "WARNING: texture " + path + " (" + std::to_string(c.w) + "x" +
                                      std::to_string(c.h) + ") exceeds the limit of " +
                                      std::to_string(c.max_size) + " pixels and is scaled down\n"
                                : std::string())
            << c.name;
    }
}

TEST(Tex_loader_read, format_is_told_by_the_content)
{
    Scratch_dir dir;
    QImage img(4, 2, QImage::Format_RGB32);
    img.fill(QColor(1, 2, 3));
    const std::string path = dir.dir() + "really_a_png.jpg";
    // The explicit format overrides the suffix, so PNG data ends up under a .jpg name. A reader
    // that chose its decoder by the suffix alone would fail on it.
    ASSERT_TRUE(img.save(QString::fromStdString(path), "PNG"));
    const Read_result r = read(path, 64);
    EXPECT_TRUE(r.ok) << r.err;
    EXPECT_EQ(r.image.size(), QSize(4, 2));

    const std::string text = dir.write("notes.png", "not an image\n");
    // The reverse case: the name promises a PNG and the content is text, so reading must fail and
    // leave the image null.
    const Read_result bad = read(text, 64);
    EXPECT_FALSE(bad.ok);
    EXPECT_TRUE(bad.image.isNull());
    EXPECT_EQ(bad.err, "WARNING: file type isn't supported for reading. Can't load this texture: " +
                           text + "\n");
}
