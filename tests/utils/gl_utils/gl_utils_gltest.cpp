/*
 * Checks box drawing and point projection against a live GL context. Feedback mode hands back the
 * segments of a drawn box as numbers, so edges can be counted without reading pixels. GL state
 * outlasts a test, so the tests that load other matrices or enable capabilities undo that at their
 * end.
 */
#include "utils/gl_utils/gl_utils.hpp"
#include "utils/gl_utils/glu_utils.hpp"

#include "support/gl_test_env.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <utility>
#include <vector>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/lsan_interface.h>
// Nested, because a preprocessor without __has_feature could not parse the call.
#define QV_HAS_LSAN 1
#endif
#endif

namespace {

// With both matrices at identity, coordinates within -1 to 1 are inside the view volume and are
// not clipped. The modelview matrix is left current.
void identity_matrices()
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

/// One segment in window coordinates: x, y, depth of both ends.
typedef std::array<float, 6> Segment;

/// Segments that reach the rasteriser when the box is drawn in feedback mode.
std::vector<Segment> feedback_segments(const BBox_cu& bb)
{
    // Twelve segments take 12 * 7 = 84 values, so the buffer has ample room.
    std::vector<GLfloat> buf(4096);
#ifdef QV_HAS_LSAN
    // Mesa allocates its feedback stage on first use and never frees it: not ours.
    __lsan::ScopedDisabler driver_allocations;
#endif
    // The buffer must be given before feedback mode is entered, or the mode switch is a GL error.
    glFeedbackBuffer((GLsizei)buf.size(), GL_3D, buf.data());
    glRenderMode(GL_FEEDBACK);
    Gl_utils::draw(bb);
    // Leaving feedback mode returns the number of values written, or a negative number if the
    // buffer overflowed; the loop then reads nothing.
    const GLint n = glRenderMode(GL_RENDER);
    EXPECT_GE(n, 0);
    std::vector<Segment> segments;
    for (GLint i = 0; i < n;) {
        const GLint token = (GLint)buf[i];
        if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) {
            Segment seg;
            std::copy(buf.begin() + i + 1, buf.begin() + i + 7, seg.begin());
            segments.push_back(seg);
            i += 1 + 2 * 3;
        } else if (token == GL_POINT_TOKEN) {
            i += 1 + 3;
        } else {
            // The length of an unknown token's data is not known, so the next token cannot be
            // found.
            ADD_FAILURE() << "unexpected feedback token " << token;
            break;
        }
    }
    return segments;
}

} // namespace

TEST(Gl_utils, a_box_draws_twelve_segments)
{
    identity_matrices();
    glViewport(0, 0, 64, 64);
    const std::vector<Segment> segs =
        feedback_segments(BBox_cu(Point_cu(-0.5f, -0.4f, -0.3f), Point_cu(0.5f, 0.4f, 0.3f)));
    ASSERT_EQ(segs.size(), 12u);
    // Each one an edge of the box (its ends differ on one axis only), no edge twice.
    std::set<std::pair<std::array<float, 3>, std::array<float, 3>>> edges;
    for (const Segment& g : segs) {
        int nb_axes = 0;
        // In the 64 pixel viewport the first box is 32 pixels wide, 25.6 high and 0.3 deep in
        // depth units, so 1e-4 only absorbs rounding.
        for (int k = 0; k < 3; ++k)
            nb_axes += std::fabs(g[k] - g[3 + k]) > 1e-4f;
        EXPECT_EQ(nb_axes, 1);
        std::array<float, 3> a = {g[0], g[1], g[2]}, b = {g[3], g[4], g[5]};
        // Ordering the ends makes an edge drawn in both directions count once.
        if (b < a) std::swap(a, b);
        edges.insert({a, b});
    }
    EXPECT_EQ(edges.size(), 12u);
    // Flat on one axis: still twelve, some of zero length.
    EXPECT_EQ(
        feedback_segments(BBox_cu(Point_cu(-0.5f, 0.1f, -0.3f), Point_cu(0.5f, 0.1f, 0.3f))).size(),
        12u);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

TEST(Gl_utils, box_drawing_keeps_the_enable_states)
{
    const GLenum caps[3] = {GL_LIGHTING, GL_TEXTURE_2D, GL_TEXTURE_3D};
    for (int bits = 0; bits < 8; ++bits) {
        SCOPED_TRACE(bits);
        // One bit per capability: bits = 5 turns on lighting and 3D texturing and leaves 2D
        // texturing off.
        for (int c = 0; c < 3; ++c)
            (bits >> c & 1) ? glEnable(caps[c]) : glDisable(caps[c]);
        Gl_utils::draw(BBox_cu(Point_cu(0, 0, 0), Point_cu(1, 1, 1)));
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(glIsEnabled(caps[c]) == GL_TRUE, (bits >> c & 1) == 1) << c;
    }
    for (GLenum c : caps)
        glDisable(c);
}

TEST(Glu_utils, project_then_un_project_gives_the_point_back)
{
    glViewport(0, 0, 64, 48);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(-1, 1, -0.75, 0.75, 1, 100);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // The points are at most sqrt(21), about 4.6, from the origin, so at distance 10 they stay
    // between the near plane at 1 and the far plane at 100.
    glTranslatef(0.5f, -0.25f, -10.f);
    glRotatef(30.f, 1.f, 2.f, 3.f);

    const Vec3_cu centre = Glu_utils::project(Vec3_cu(0, 0, 0));
    EXPECT_GT(centre.z, 0.f);
    EXPECT_LT(centre.z, 1.f);
    for (const Vec3_cu& p : {Vec3_cu(0, 0, 0), Vec3_cu(1, 2, 3), Vec3_cu(-2, 1, -4)}) {
        const Vec3_cu w = Glu_utils::project(p);
        EXPECT_GE(w.x, 0.f);
        EXPECT_LE(w.x, 64.f);
        const Vec3_cu back = Glu_utils::un_project(w);
        EXPECT_NEAR(back.x, p.x, 1e-3f);
        EXPECT_NEAR(back.y, p.y, 1e-3f);
        EXPECT_NEAR(back.z, p.z, 1e-3f);
    }
    identity_matrices();
}

TEST(Glu_utils, singular_matrices_give_zero)
{
    glViewport(0, 0, 64, 64);
    glMatrixMode(GL_PROJECTION);
    const GLfloat zero[16] = {};
    glLoadMatrixf(zero);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // An all-zero projection gives w = 0 and has no inverse, so neither direction has a real
    // answer; both must return zeros, not NaN.
    const Vec3_cu w = Glu_utils::project(Vec3_cu(1, 2, 3));
    const Vec3_cu o = Glu_utils::un_project(Vec3_cu(1, 2, 0.5f));
    for (float v : {w.x, w.y, w.z, o.x, o.y, o.z})
        EXPECT_EQ(v, 0.f);
    identity_matrices();
}
