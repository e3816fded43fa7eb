#include "hrbf/obj_hrbf_io.hpp"

#include "qt_gui/io_interface.hpp"
#include "rendering/camera.hpp"
#include "utils/gl_utils/gl_includes.hpp"

#include <QKeyEvent>
#include <QMouseEvent>

#include <cassert>
#include <utility>

namespace {

bool inside(const BBox_cu& b, const Point_cu& p)
{
    return p.x >= b.pmin.x && p.x <= b.pmax.x && p.y >= b.pmin.y && p.y <= b.pmax.y &&
           p.z >= b.pmin.z && p.z <= b.pmax.z;
}

// A unit normal facing the eye, in local coordinates: normals map by the transpose of the
// frame's 3 by 3 block (the inverse transpose of world to local).
Vec3_cu local_normal(const Mat3_cu& frame_t, const Vec3_cu& world)
{
    return (frame_t * world).normalized();
}

} // namespace

Obj_HRBF::Sample Obj_hrbf_io::estimate_sample(const Point_cu (&p)[9], const Transfo& frame,
                                              const BBox_cu& bbox, const Vec3_cu& view_dir,
                                              const Vec3_cu& to_eye)
{
    // Everything below is in the object's coordinates: the box is local, and so is the sample.
    const Transfo inv = frame.fast_invert();
    const Mat3_cu frame_t = frame.get_mat3().transpose();
    Point_cu q[9];
    for (int k = 0; k < 9; ++k)
        q[k] = inv * p[k];
    // The ring order of the neighbours; q[8] becomes the middle pixel (1, 1).
    std::swap(q[3], q[5]);
    std::swap(q[4], q[8]);
    std::swap(q[3], q[7]);
    const Point_cu c = q[8];
    const Vec3_cu facing = local_normal(frame_t, -view_dir);

    if (!inside(bbox, c)) return Obj_HRBF::Sample((bbox.pmin + bbox.pmax) * 0.5f, facing);

    Vec3_cu n(0.f, 0.f, 0.f);
    float scale = 0.f;
    for (int k = 0; k < 6; ++k) {
        if (!inside(bbox, q[k]) || !inside(bbox, q[k + 1])) continue;
        const Vec3_cu a = q[k + 1] - q[k];
        const Vec3_cu b = c - q[k];
        n += a.cross(b);
        scale += a.norm() * b.norm();
    }
    // The sum grows with the square of the patch size: judge its length against that size, so
    // that close-up clicks are not all taken for degenerate ones.
    if (!(scale > 0.f) || !(n.norm() > 1e-5f * scale)) return Obj_HRBF::Sample(c, facing);
    n.normalize();
    // Only the side facing the eye can have been clicked; an incomplete ring may sum backwards.
    // n is a normal and to_eye a direction: the direction maps by the inverse, so that the sign
    // of their product is the world one also under a non-uniform scale.
    if (n.dot(inv * to_eye) < 0.f) n = -n;
    return Obj_HRBF::Sample(c, n);
}

bool Obj_hrbf_io::key_press(QKeyEvent* e)
{
    if (e->key() == Qt::Key_N) _is_n_pressed = true;
    return false;
}

bool Obj_hrbf_io::key_release(QKeyEvent* e)
{
    if (e->key() == Qt::Key_N) _is_n_pressed = false;
    return false;
}

bool Obj_hrbf_io::mouse_press(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton || !_is_n_pressed) return false;
    assert(_io != nullptr && _io->_cam != nullptr);
    const Camera& cam = *_io->_cam;

    // The block's middle pixel is the one under the cursor: its row, counted from the bottom,
    // is height - 1 - y.
    const int x0 = e->x() - 1;
    const int y0 = cam.height() - 1 - e->y() - 1;
    // Pixels the read cannot reach (outside the window) stay on the far plane, like background.
    float d[9] = {1.f, 1.f, 1.f, 1.f, 1.f, 1.f, 1.f, 1.f, 1.f};
    glReadPixels(x0, y0, 3, 3, GL_DEPTH_COMPONENT, GL_FLOAT, d);
    // The read is not guarded: drain what it may have raised, so that the next guarded call is
    // not blamed for it.
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
    }

    Point_cu p[9];
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            // Depth is sampled at the pixel centre.
            p[3 * j + i] =
                cam.un_project(Point_cu(float(x0 + i) + 0.5f, float(y0 + j) + 0.5f, d[3 * j + i]));

    const Vec3_cu to_eye = cam.is_ortho() ? -cam.get_dir() : (Point_cu(cam.get_pos()) - p[4]);
    const Obj_HRBF::Sample s =
        estimate_sample(p, _obj_hrbf->global_frame(), _obj_hrbf->get_bbox(), cam.get_dir(), to_eye);
    _obj_hrbf->add_sample(s);
    return true;
}
