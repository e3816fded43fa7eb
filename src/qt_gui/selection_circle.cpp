#include "qt_gui/selection_circle.hpp"

#include "utils/gl_utils/gl_includes.hpp"

#include <cmath>

template <class T> void Selection_circle<T>::test(T id, const Vec3_cu& p, const Vec3_cu& ref)
{
    const float dx = ref.x - p.x, dy = ref.y - p.y;
    // The cheap test first: most candidates of a scene lie outside the circle, and each depth
    // read stalls the pipeline.
    if (!(std::sqrt(dx * dx + dy * dy) < _radius)) return;

    // Outside the viewport the depth buffer holds nothing of this view (or nothing at all).
    GLint view[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, view);
    if (!(p.x >= float(view[0]) && p.x < float(view[0] + view[2]) && p.y >= float(view[1]) &&
          p.y < float(view[1] + view[3])))
        return;

    float depth = 1.f;
    glReadPixels(int(p.x), int(p.y), 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    if (p.z <= depth + this->_z_eps) this->_selected.push_back(id);
}

template class Selection_circle<int>;
