#include "parsers/tex_loader.hpp"

#include "parsers/input_file.hpp"
#include "utils/gl_utils/gl_includes.hpp"
#include "utils/gl_utils/glassert.hpp"
#include "utils/gl_utils/glsave.hpp"
#include "utils/gl_utils/gltex2d.hpp"

#include <QFile>
#include <QGLWidget>
#include <QImage>
#include <QImageReader>
#include <QSize>

#include <algorithm>
#include <cmath>
#include <iostream>

namespace Loader {
namespace Tex_loader {

namespace {

/// 'size' shrunk to fit a square of max_size, aspect kept, at least one pixel each way (a
/// thin strip would otherwise round to 0).
QSize fit(QSize size, int max_size)
{
    const double scale =
        std::min(double(max_size) / size.width(), double(max_size) / size.height());
    auto side = [&](int n) { return std::max(1, std::min(max_size, (int)std::lround(n * scale))); };
    return QSize(side(size.width()), side(size.height()));
}

bool exceeds(QSize size, int max_size)
{
    return size.width() > max_size || size.height() > max_size;
}

void warn_scaled(const std::string& file_path, QSize size, int max_size)
{
    std::cerr << "WARNING: texture " << file_path << " (" << size.width() << "x" << size.height()
              << ") exceeds the limit of " << max_size << " pixels and is scaled down\n";
}

} // namespace

bool read_image(Input_file& file, const std::string& file_path, int max_size, QImage& out)
{
    out = QImage();
    if (!file.is_open()) {
        std::cerr << "WARNING: can't load this texture. The file: " << file_path
                  << " does not exists\n";
        return false;
    }
    // Decoded from the descriptor that was checked, not from the path again; Qt chooses the
    // image reader from the content.
    QFile device;
    device.open(file.fd(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle);
    QImageReader reader(&device);
    const QSize size = reader.size(); // from the header, where the format tells it
    if (size.isValid() && exceeds(size, max_size)) {
        warn_scaled(file_path, size, max_size);
        reader.setScaledSize(fit(size, max_size));
    }
    QImage image = reader.read();
    if (image.isNull()) {
        std::cerr << "WARNING: file type isn't supported for reading. "
                  << "Can't load this texture: " << file_path << "\n";
        return false;
    }
    // A format that can't tell its size before decoding is scaled after.
    if (exceeds(image.size(), max_size)) {
        warn_scaled(file_path, image.size(), max_size);
        const QSize s = fit(image.size(), max_size);
        image =
            image.scaled(s.width(), s.height(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    out = QGLWidget::convertToGLFormat(image);
    return true;
}

GlTex2D* load(Input_file& file, const std::string& file_path)
{
    // A larger upload would be a GL error; the image is read at the limit instead.
    GLint max_size = 0;
    glAssert(glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max_size));
    QImage gl_image;
    if (!read_image(file, file_path, max_size > 0 ? max_size : 1 << 30, gl_image)) return nullptr;
    GlTex2D* tex = new GlTex2D(gl_image.width(), gl_image.height(), 0, GL_LINEAR_MIPMAP_LINEAR,
                               GL_REPEAT, GL_RGBA);
    GLTextureBinding2DSave save_binding;
    tex->bind();
    tex->allocate(GL_UNSIGNED_BYTE, GL_RGBA, gl_image.constBits());
    return tex;
}

GlTex2D* load(const std::string& file_path)
{
    Input_file file(file_path);
    return load(file, file_path);
}

} // namespace Tex_loader
} // namespace Loader
