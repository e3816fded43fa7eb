#pragma once

// Box around a level set of a fitted implicit function, found by marching points onto the level:
// first from every node centre along the gradient, then from an 8 x 8 grid on each face of the
// current box along the face's outward direction, in two passes over the six faces. Every loop is
// bounded, so a fit always ends.
//
// The operations are templates over the fit type: anything with eval(x), grad(x) (x an Eigen
// 3-vector of floats) and a 3 x N matrix _node_centers, which HRBF_fit provides. They only read
// the fit.

#include "utils/bbox_cu.hpp"
#include "utils/obbox_cu.hpp"
#include "utils/point_cu.hpp"
#include "utils/ray_cu.hpp"
#include "utils/transfo.hpp"
#include "utils/vec3_cu.hpp"

#include <Eigen/Core>

#include <algorithm>
#include <cmath>
#include <vector>

namespace Hrbf_obbox {

const int k_march_iterations = 20;
const float k_step_factor = 0.4f;
const float k_flat_gradient = 1e-5f;
const float k_degenerate_gradient = 1e-10f;
const float k_min_dir_length = 1e-5f;
const float k_converged = 0.01f;
const float k_min_step = 1e-5f;
const float k_nudge = 1e-5f;
const float k_bisection_eps = 0.01f;
const int k_bisection_iterations = 15;
const int k_face_grid = 8;
const int k_passes = 2;

inline Eigen::Matrix<float, 3, 1> to_eigen(const Point_cu& p)
{
    return Eigen::Matrix<float, 3, 1>(p.x, p.y, p.z);
}

template <class Fit> float value(const Fit& hrbf, const Point_cu& p)
{
    return hrbf.eval(to_eigen(p));
}

template <class Fit> Vec3_cu gradient(const Fit& hrbf, const Point_cu& p)
{
    const Eigen::Matrix<float, 3, 1> g = hrbf.grad(to_eigen(p));
    return Vec3_cu(g(0), g(1), g(2));
}

} // namespace Hrbf_obbox

/// Copies the node centres of the fit into out, in node order.
template <class Fit> void get_samp_list(const Fit& hrbf, std::vector<Point_cu>& out)
{
    const int n = int(hrbf._node_centers.cols());
    out.resize(n);
    for (int i = 0; i < n; ++i)
        out[i] =
            Point_cu(hrbf._node_centers(0, i), hrbf._node_centers(1, i), hrbf._node_centers(2, i));
}

/// A ray parameter in [t0, t1] where the function crosses iso, within eps or after 15 halvings.
template <class Fit>
float dichotomic_search(const Ray_cu& ray, float t0, float t1, float iso, const Fit& hrbf,
                        float eps)
{
    using namespace Hrbf_obbox;
    const float y0 = value(hrbf, ray(t0));
    const float y1 = value(hrbf, ray(t1));
    // Equal values make t1 the high end.
    float high = y0 > y1 ? t0 : t1;
    float low = y0 > y1 ? t1 : t0;
    float mid = low;
    for (int it = 1; it <= k_bisection_iterations; ++it) {
        mid = (low + high) * 0.5f;
        const float v = value(hrbf, ray(mid));
        const bool last = it == k_bisection_iterations;
        if (v > iso) {
            if (v - iso < eps || last) return mid;
            high = mid;
        } else {
            if (iso - v < eps || last) return mid;
            low = mid;
        }
    }
    return mid;
}

/// Marches start onto the iso level, uphill along the gradient or, when use_dir is set and dir is
/// not too short, along dir. len scales the nudge off flat spots and the bound on one step.
template <class Fit>
Point_cu push_point(const Point_cu& start, const Fit& hrbf, float iso, float len, bool use_dir,
                    const Vec3_cu& dir)
{
    using namespace Hrbf_obbox;
    // A zero dir gives NaN here, which fails the length test below: the gradient is followed.
    const Vec3_cu dn = dir * (1.f / dir.norm());
    const bool follow_dir = use_dir && dn.norm() > k_min_dir_length;
    Point_cu pos = start, prev = start;
    Vec3_cu m;
    bool crossed = false;
    for (int it = 0; it < k_march_iterations; ++it) {
        const float v = value(hrbf, pos);
        const Vec3_cu g = gradient(hrbf, pos);
        const float err = std::fabs(v - iso);
        float gl = g.norm();
        if (gl > k_degenerate_gradient) {
            m = g / gl;
        } else {
            m = Vec3_cu(1.f, 0.f, 0.f);
            gl = 0.f;
        }
        if (follow_dir) {
            m = dn;
        } else if (!(gl > k_flat_gradient)) {
            pos.x += k_nudge * len; // leave the flat spot
            continue;
        }
        const float step = k_step_factor * err / gl;
        if (step > 4.f * len * iso) {
            pos.x += k_nudge * len;
            continue;
        }
        if (v > iso) {
            crossed = true;
            break;
        }
        const Point_cu next = pos + m * step;
        if (err <= k_converged || step < k_min_step) return next;
        prev = pos;
        pos = next;
    }
    if (!crossed) return pos;
    const Ray_cu ray(prev, m);
    const float t = dichotomic_search(ray, 0.f, (pos - prev).norm(), iso, hrbf, k_bisection_eps);
    return prev + m * t;
}

/// Grows box with the points marched from an 8 x 8 grid on the face spanned by p0, p1 and p2,
/// along the face's outward direction out_dir (world space).
///
/// The grid is laid out from the raw edge vectors and the direction comes from the caller's face
/// table: a face of a box that is flat on some axis has zero-length edges, whose normalisation
/// (or cross product) would give NaN and leave the box unable to grow towards the surface.
template <class Fit>
void push_face(OBBox_cu& box, const Point_cu& p0, const Point_cu& p1, const Point_cu& p2,
               const Vec3_cu& out_dir, const Fit& hrbf, float iso, float len)
{
    using namespace Hrbf_obbox;
    const Vec3_cu e1 = p1 - p0;
    const Vec3_cu e2 = p2 - p0;
    const Transfo inv = box._tr.fast_invert();
    for (int i = 0; i < k_face_grid; ++i) {
        for (int j = 0; j < k_face_grid; ++j) {
            const float u = (float(i) + 0.5f) / float(k_face_grid);
            const float w = (float(j) + 0.5f) / float(k_face_grid);
            const Point_cu s = p0 + e1 * u + e2 * w;
            const Point_cu q = push_point(s, hrbf, iso, len, true, out_dir);
            box._bb.add_point(inv * q);
        }
    }
}

/// The box of the iso level of hrbf in the frame tr. A fit without nodes gives the empty box
/// (callers skip it).
template <class Fit> OBBox_cu compute_obbox(const Fit& hrbf, float iso, Transfo tr)
{
    std::vector<Point_cu> centres;
    get_samp_list(hrbf, centres);
    OBBox_cu box(BBox_cu(), tr);
    if (centres.empty()) return box;

    const Transfo inv = tr.fast_invert();
    for (const Point_cu& c : centres)
        box._bb.add_point(inv * c);
    const Vec3_cu ext = box._bb.lengths();
    const float len = std::max(ext.x, std::max(ext.y, ext.z));

    for (const Point_cu& c : centres)
        box._bb.add_point(inv * push_point(c, hrbf, iso, len, false, Vec3_cu(0.f, 0.f, 0.f)));

    // Faces as (p0, p1, p2) corner indices and their outward axis in the frame tr.
    struct Face
    {
        int p0, p1, p2;
        Vec3_cu out;
    };
    const Face faces[6] = {
        {2, 3, 0, Vec3_cu(0.f, 0.f, -1.f)}, {0, 1, 4, Vec3_cu(0.f, -1.f, 0.f)},
        {3, 7, 1, Vec3_cu(1.f, 0.f, 0.f)},  {6, 2, 4, Vec3_cu(-1.f, 0.f, 0.f)},
        {7, 6, 5, Vec3_cu(0.f, 0.f, 1.f)},  {6, 7, 2, Vec3_cu(0.f, 1.f, 0.f)},
    };
    std::vector<Point_cu> corners;
    for (int pass = 0; pass < Hrbf_obbox::k_passes; ++pass) {
        // All faces of a pass start from the box as it was when the pass began.
        box.get_corners(corners);
        for (const Face& f : faces)
            push_face(box, corners[f.p0], corners[f.p1], corners[f.p2], tr * f.out, hrbf, iso, len);
    }
    return box;
}
