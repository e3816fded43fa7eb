#include "parsers/tex_loader.hpp"

#include "utils/gl_utils/gl_includes.hpp"
#include "utils/gl_utils/glassert.hpp"
#include "utils/gl_utils/glsave.hpp"
#include "utils/gl_utils/gltex2d.hpp"

#include <QFileInfo>
#include <QGLWidget>
#include <QImage>
#include <QString>

#include <algorithm>
#include <cmath>
#include <iostream>

namespace Loader {
namespace Tex_loader {

GlTex2D* load(const std::string& file_path)
{
    const QString path = QString::fromLocal8Bit(file_path.c_str());
    const QFileInfo info(path);
    if (!info.exists() || info.isDir()) {
        std::cerr << "WARNING: can't load this texture. The file: " << file_path
                  << " does not exists\n";
        return nullptr;
    }

    QImage image(path);
    if (image.isNull()) {
        std::cerr << "WARNING: file type isn't supported for reading. "
                  << "Can't load this texture: " << file_path << "\n";
        return nullptr;
    }

    // A larger upload would be a GL error; shrink to the limit instead.
    GLint max_size = 0;
    glAssert(glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max_size));
    if (max_size > 0 && (image.width() > max_size || image.height() > max_size)) {
        std::cerr << "WARNING: texture " << file_path << " (" << image.width() << "x"
                  << image.height() << ") exceeds the limit of " << max_size
                  << " pixels and is scaled down\n";
        const double scale =
            std::min(double(max_size) / image.width(), double(max_size) / image.height());
        // At least one pixel each way (a thin strip would otherwise round to 0).
        auto fit = [&](int n) {
            return std::max(1, std::min((int)max_size, (int)std::lround(n * scale)));
        };
        image = image.scaled(fit(image.width()), fit(image.height()), Qt::IgnoreAspectRatio,
                             Qt::SmoothTransformation);
    }

    const QImage gl_image = QGLWidget::convertToGLFormat(image);
    GlTex2D* tex = new GlTex2D(gl_image.width(), gl_image.height(), 0, GL_LINEAR_MIPMAP_LINEAR,
                               GL_REPEAT, GL_RGBA);
    GLTextureBinding2DSave save_binding;
    tex->bind();
    tex->allocate(GL_UNSIGNED_BYTE, GL_RGBA, gl_image.constBits());
    return tex;
}

} // namespace Tex_loader
} // namespace Loader
