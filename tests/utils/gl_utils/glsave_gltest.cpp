/*
 * Checks the savers of OpenGL state, objects that record a value and put it back when their scope
 * ends. Each kind of state becomes a Saver_case with one way to set it, read it and open a saver
 * on it, all through a single float. The shared tests loop over cases() and take three numbers for
 * each from values(), so a new case needs a matching row there. Separate tests cover explicit
 * restore, savers that only record, and the text printed when an OpenGL call fails.
 */
#include "support/gl_test_env.hpp"
#include "utils/gl_utils/glsave.hpp"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// One piece of state seen as a number, and how to build its saver for a wanted
// value. Savers that only record get the value set by hand after they are built,
// as their users do.
struct Saver_case
{
    // Chooses the row in values() as well as labelling failures, so both places must spell it
    // alike.
    std::string name;
    std::function<void(float)> set;
    // For state made of several parts, gives -1 when the parts disagree, which matches no value
    // asked for.
    std::function<float()> get;
    // Opens a saver and makes the given value current. The pointer type is erased, but make_shared
    // keeps the right destructor, so dropping the pointer restores the state.
    std::function<std::shared_ptr<void>(float)> scope;
};

float get_int(GLenum pname)
{
    GLint v = 0;
    glGetIntegerv(pname, &v);
    // Enums and small names convert exactly, since a float holds whole numbers up to 2^24;
    // GL_TEXTURE5, for one, is 33989.
    return float(v);
}

float get_float(GLenum pname)
{
    GLfloat v = 0.f;
    glGetFloatv(pname, &v);
    return v;
}

float get_bool(GLenum pname)
{
    GLboolean v = GL_FALSE;
    glGetBooleanv(pname, &v);
    return v ? 1.f : 0.f;
}

template <class S, class... Args> std::shared_ptr<void> build(Args... args)
{
    return std::make_shared<S>(args...);
}

template <class S> std::shared_ptr<void> record_then(const std::function<void(float)>& set, float v)
{
    // The saver comes first: with the order swapped, the new value would be recorded as the old
    // one.
    auto s = std::make_shared<S>();
    set(v);
    return s;
}

class Glsave_test : public testing::Test
{
protected:
    void SetUp() override
    {
        // The binding case needs two distinct nonzero texture names besides 0.
        glGenTextures(2, _tex);
        glBindTexture(GL_TEXTURE_2D, 0);
        ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
    void TearDown() override
    {
        glBindTexture(GL_TEXTURE_2D, 0);
        glDeleteTextures(2, _tex);
        glActiveTexture(GL_TEXTURE0);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }

    std::vector<Saver_case> cases()
    {
        std::vector<Saver_case> c;
        // Makes the case for one capability. cap is captured by value, as the functions outlive
        // this call.
        auto enabled = [](GLenum cap) {
            Saver_case s;
            s.set = [cap](float v) { v != 0.f ? glEnable(cap) : glDisable(cap); };
            s.get = [cap]() { return glIsEnabled(cap) ? 1.f : 0.f; };
            s.scope = [cap](float v) {
                // The true asks the saver to apply the value as well as record it.
                return build<GLEnabledSave>(cap, true, GLboolean(v != 0.f));
            };
            return s;
        };
        c.push_back(enabled(GL_BLEND));
        c.back().name = "enabled blend";
        c.push_back(enabled(GL_DEPTH_TEST));
        c.back().name = "enabled depth test";

        Saver_case lw{"line width", [](float v) { glLineWidth(v); },
                      [] { return get_float(GL_LINE_WIDTH); },
                      [](float v) { return build<GLLineWidthSave>(v); }};
        c.push_back(lw);

        Saver_case ps{"point size", [](float v) { glPointSize(v); },
                      [] { return get_float(GL_POINT_SIZE); },
                      [](float v) { return build<GLPointSizeSave>(v); }};
        c.push_back(ps);

        Saver_case pm{"polygon mode", [](float v) { glPolygonMode(GL_FRONT_AND_BACK, GLenum(v)); },
                      [] {
                          // OpenGL returns two numbers here, front then back, so a single GLint
                          // would be overrun.
                          GLint m[2] = {0, 0};
                          glGetIntegerv(GL_POLYGON_MODE, m);
                          // Front and back must agree for the value to mean anything.
                          return m[0] == m[1] ? float(m[0]) : -1.f;
                      },
                      [](float v) { return build<GLPolygonModeSave>(GLint(v)); }};
        c.push_back(pm);

        Saver_case po;
        po.name = "polygon offset";
        // Units are kept at twice the factor, so one number stands for both: 1.5 means 1.5 and 3.
        // If just one of them is restored, the ratio breaks and get gives -1.
        po.set = [](float v) { glPolygonOffset(v, 2.f * v); };
        po.get = [] {
            const float f = get_float(GL_POLYGON_OFFSET_FACTOR);
            return get_float(GL_POLYGON_OFFSET_UNITS) == 2.f * f ? f : -1.f;
        };
        po.scope = [](float v) { return build<GLPolygonOffsetSave>(v, 2.f * v); };
        c.push_back(po);

        Saver_case cm;
        cm.name = "colour mask";
        // Neighbouring channels get opposite values: 1 gives on, off, on, off and 0 the reverse. A
        // saver that kept one flag for all four channels would be read as -1.
        cm.set = [](float v) {
            const GLboolean b = v != 0.f;
            glColorMask(b, !b, b, !b);
        };
        cm.get = [] {
            GLboolean m[4];
            glGetBooleanv(GL_COLOR_WRITEMASK, m);
            return (m[0] && !m[1] && m[2] && !m[3])   ? 1.f
                   : (!m[0] && m[1] && !m[2] && m[3]) ? 0.f
                                                      : -1.f;
        };
        // set is copied into the function because cm is gone once cases() returns.
        cm.scope = [set = cm.set](float v) { return record_then<GLColorMaskSave>(set, v); };
        c.push_back(cm);

        Saver_case dm;
        dm.name = "depth mask";
        dm.set = [](float v) { glDepthMask(v != 0.f); };
        dm.get = [] { return get_bool(GL_DEPTH_WRITEMASK); };
        dm.scope = [set = dm.set](float v) { return record_then<GLDepthMaskSave>(set, v); };
        c.push_back(dm);

        Saver_case bl;
        bl.name = "blend function and equation";
        // The colour equation follows from the source factor, GL_FUNC_ADD for GL_ONE and GL_MAX
        // otherwise, and the alpha equation differs from both. A saver that restored the factor
        // but not the colour equation, or used the colour one for alpha, would read as -1.
        bl.set = [](float v) {
            glBlendFunc(GLenum(v), GL_ONE_MINUS_SRC_ALPHA);
            glBlendEquationSeparate(v == GL_ONE ? GL_FUNC_ADD : GL_MAX, GL_FUNC_SUBTRACT);
        };
        bl.get = [] {
            const bool eq_ok = get_int(GL_BLEND_EQUATION) ==
                                   (get_int(GL_BLEND_SRC) == GL_ONE ? GL_FUNC_ADD : GL_MAX) &&
                               get_int(GL_BLEND_EQUATION_ALPHA) == GL_FUNC_SUBTRACT &&
                               get_int(GL_BLEND_DST) == GL_ONE_MINUS_SRC_ALPHA;
            return eq_ok ? get_int(GL_BLEND_SRC) : -1.f;
        };
        bl.scope = [set = bl.set](float v) { return record_then<GLBlendSave>(set, v); };
        c.push_back(bl);

        Saver_case tb;
        tb.name = "2D texture binding";
        tb.set = [](float v) { glBindTexture(GL_TEXTURE_2D, GLuint(v)); };
        tb.get = [] { return get_int(GL_TEXTURE_BINDING_2D); };
        tb.scope = [set = tb.set](float v) { return record_then<GLTextureBinding2DSave>(set, v); };
        c.push_back(tb);

        Saver_case tu;
        tu.name = "active texture unit";
        // The value is the enum itself, GL_TEXTURE0 plus the unit, not the unit number.
        tu.set = [](float v) { glActiveTexture(GLenum(v)); };
        tu.get = [] { return get_int(GL_ACTIVE_TEXTURE); };
        tu.scope = [](float v) { return build<GLActiveTexUnitSave>(GLenum(v)); };
        c.push_back(tu);

        Saver_case db;
        db.name = "draw buffer";
        db.set = [](float v) { glDrawBuffer(GLenum(v)); };
        db.get = [] { return get_int(GL_DRAW_BUFFER); };
        db.scope = [set = db.set](float v) {
            auto s = std::make_shared<GLDrawBufferSave>();
            // This saver records on save() and not when built, so record_then does not fit it.
            s->save();
            set(v);
            return std::shared_ptr<void>(s);
        };
        c.push_back(db);
        return c;
    }

    // Pairs of values for each case, by name: (initial, asked, asked by a nested saver).
    std::vector<float> values(const std::string& name) const
    {
        // A prefix match, so both capability cases share this row. With only on and off to choose
        // from, the nested value has to equal the initial one.
        if (name.rfind("enabled", 0) == 0) return {0.f, 1.f, 0.f};
        if (name == "line width" || name == "point size") return {1.f, 3.f, 5.f};
        if (name == "polygon mode") return {float(GL_FILL), float(GL_LINE), float(GL_POINT)};
        if (name == "polygon offset") return {0.f, 1.5f, 4.f};
        if (name == "colour mask" || name == "depth mask") return {1.f, 0.f, 1.f};
        if (name == "blend function and equation")
            return {float(GL_ONE), float(GL_SRC_ALPHA), float(GL_DST_COLOR)};
        if (name == "2D texture binding") return {0.f, float(_tex[0]), float(_tex[1])};
        if (name == "active texture unit")
            return {float(GL_TEXTURE0), float(GL_TEXTURE3), float(GL_TEXTURE5)};
        if (name == "draw buffer") return {float(GL_BACK), float(GL_FRONT), float(GL_BACK)};
        // An unknown name gives an empty list, which the size check in scope_sets_then_restores
        // turns into a failure.
        return {};
    }

    GLuint _tex[2] = {0, 0};
};

TEST_F(Glsave_test, scope_sets_then_restores)
{
    for (const Saver_case& c : cases()) {
        SCOPED_TRACE(c.name);
        const std::vector<float> v = values(c.name);
        ASSERT_EQ(v.size(), 3u);
        // Both directions, and asking for the value already in place.
        const std::vector<std::pair<float, float>> rows = {
            {v[0], v[1]}, {v[1], v[0]}, {v[0], v[0]}};
        for (const auto& row : rows) {
            c.set(row.first);
            // Confirms that OpenGL took the value, so a failure further down points at the saver.
            ASSERT_EQ(c.get(), row.first);
            {
                auto s = c.scope(row.second);
                EXPECT_EQ(c.get(), row.second);
            }
            EXPECT_EQ(c.get(), row.first);
            EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        }
    }
}

TEST_F(Glsave_test, nested_savers_leave_the_outer_recorded_value)
{
    for (const Saver_case& c : cases()) {
        SCOPED_TRACE(c.name);
        const std::vector<float> v = values(c.name);
        c.set(v[0]);
        {
            // For line width this goes 1, 3, 5, then back to 3 and 1: each saver returns to what
            // it found, not to a default. The inner one must end first.
            auto outer = c.scope(v[1]);
            {
                auto inner = c.scope(v[2]);
                EXPECT_EQ(c.get(), v[2]);
            }
            EXPECT_EQ(c.get(), v[1]);
        }
        EXPECT_EQ(c.get(), v[0]);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
}

TEST_F(Glsave_test, change_inside_scope_is_undone)
{
    for (const Saver_case& c : cases()) {
        SCOPED_TRACE(c.name);
        const std::vector<float> v = values(c.name);
        c.set(v[0]);
        {
            auto s = c.scope(v[1]);
            // The saver has to restore from its record and not assume that its own value is still
            // in place.
            c.set(v[2]);
        }
        EXPECT_EQ(c.get(), v[0]);
    }
}

TEST_F(Glsave_test, explicit_restore_then_scope_end)
{
    glLineWidth(2.f);
    glDisable(GL_CULL_FACE);
    {
        GLLineWidthSave lw(4.f);
        GLEnabledSave cull(GL_CULL_FACE, true, GL_TRUE);
        // restore can be called early and keeps the record. The width goes 2, 4, back to 2, then
        // 7, and the end of the scope sets 2 a second time.
        cull.restore();
        lw.restore();
        EXPECT_EQ(get_float(GL_LINE_WIDTH), 2.f);
        EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
        glLineWidth(7.f);
    }
    EXPECT_EQ(get_float(GL_LINE_WIDTH), 2.f);
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(Glsave_test, enabled_save_without_change_flag_only_records)
{
    glDisable(GL_BLEND);
    {
        // With false as the second argument the third has no effect, and blending stays off until
        // the test turns it on.
        GLEnabledSave s(GL_BLEND, false, GL_TRUE);
        EXPECT_FALSE(glIsEnabled(GL_BLEND));
        EXPECT_TRUE(s._is_saved);
        EXPECT_EQ(s._value, GL_FALSE);
        glEnable(GL_BLEND);
    }
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
}

TEST_F(Glsave_test, draw_buffer_save_that_never_saved_restores_nothing)
{
    glDrawBuffer(GL_BACK);
    {
        GLDrawBufferSave s;
        // -1 means nothing was saved, and the destructor then leaves the draw buffer alone, so
        // GL_FRONT stays.
        EXPECT_EQ(s._drawBuffer, -1);
        glDrawBuffer(GL_FRONT);
    }
    EXPECT_EQ(get_int(GL_DRAW_BUFFER), float(GL_FRONT));
    glDrawBuffer(GL_BACK);
    // Once saved it keeps its value after restoring.
    GLDrawBufferSave s;
    s.save();
    glDrawBuffer(GL_FRONT);
    s.restore();
    EXPECT_EQ(s._drawBuffer, GLint(GL_BACK));
    EXPECT_EQ(get_int(GL_DRAW_BUFFER), float(GL_BACK));
}

TEST_F(Glsave_test, line_width_save_without_width_records_only)
{
    glLineWidth(3.f);
    {
        GLLineWidthSave s;
        EXPECT_EQ(get_float(GL_LINE_WIDTH), 3.f);
        glLineWidth(1.f);
    }
    EXPECT_EQ(get_float(GL_LINE_WIDTH), 3.f);
    // Back to the OpenGL default width for the tests that follow.
    glLineWidth(1.f);
}

TEST(Glsave_death, saver_errors_report_the_saver_call)
{
    // The pattern is a regular expression, so brackets and literal dots are escaped, and .* skips
    // parts such as the path. The call shows as __glewActiveTexture because GLEW defines the
    // OpenGL name as a macro, which is expanded before the call is turned into text.
    EXPECT_DEATH(
        { GLActiveTexUnitSave s(0xFFFF); },
        "OpenGL error : .*glsave\\.hpp\n.*Source code : __glewActiveTexture\\(texture\\)\n"
        "Message : invalid enumerant\\(1280\\)\n"
        ".*GLActiveTexUnitSave::GLActiveTexUnitSave\\(GLenum\\).*Assertion `false' failed");
    // The bad program number is set after the saver is built and used when the block ends, so it
    // is the restoring call that fails. 1281 is GL_INVALID_VALUE.
    EXPECT_DEATH(
        {
            GLCurrentProgrammSave s;
            s._prog_id = 123456; // no such program
        },
        "Source code : __glewUseProgram\\( _prog_id\\)\nMessage : invalid value\\(1281\\)");
    // An unknown capability already fails while the old value is read, before the change asked for
    // is applied.
    EXPECT_DEATH({ GLEnabledSave s(0xFFFF, true, GL_TRUE); },
                 "Source code : _value = glIsEnabled\\(_capacity\\)\n.*"
                 "void GLEnabledSave::save\\(bool, GLboolean\\)");
}

} // namespace
