/*
 * Guards OpenGL state for the length of a block through small independent structs, used as local
 * variables. Construction queries the context and, in some of them, sets a new value; destruction
 * writes the old value back, in reverse order of declaration. The context that was queried must
 * still be current when that happens. Copying is disabled because a copy would write the recorded
 * value back a second time, at the end of its own life.
 */
#pragma once

// Scoped savers of fixed-function OpenGL state: each records one piece of state
// when built (some also set a new value), and puts the recorded value back in
// restore(), which the destructor runs again. Savers nest: the outermost
// recorded value is the one left in place.

#include "utils/gl_utils/gl_includes.hpp"
#include "utils/gl_utils/glassert.hpp"

// The guarded calls below keep their spacing: it is the text an error report shows.
// clang-format off

// -----------------------------------------------------------------------------

struct GLEnabledSave
{
    // With the default arguments the capability is only recorded; value matters only when change
    // is true.
    GLEnabledSave(GLenum capacity, bool change = false, GLboolean value = GL_FALSE)
        : _capacity(capacity), _value(GL_FALSE), _is_saved(false)
    {
        save(change, value);
    }

    ~GLEnabledSave() { restore(); }

    GLEnabledSave(const GLEnabledSave&) = delete;
    GLEnabledSave& operator=(const GLEnabledSave&) = delete;

    void save(bool change, GLboolean value)
    {
        _is_saved = true;
        glAssert( _value = glIsEnabled(_capacity) );
        // Both sides are reduced to true or false first, so that any nonzero value counts as
        // enabled. The state is changed only when it differs from the request.
        if (change && ((value != GL_FALSE) != (_value != GL_FALSE)))
            set(value != GL_FALSE);
    }

    // The record is kept afterwards, so the destructor can run this again and put back a state
    // changed since an explicit restore.
    void restore()
    {
        if (!_is_saved) return;
        // Compared first so that a capability already in its recorded state sees no call.
        const GLboolean current = glIsEnabled(_capacity);
        if ((current != GL_FALSE) != (_value != GL_FALSE))
            set(_value != GL_FALSE);
    }

    GLenum _capacity;
    GLboolean _value;
    bool _is_saved;

private:
    void set(bool enable)
    {
        if (enable)
            glAssert( glEnable (_capacity) );
        else
            glAssert( glDisable(_capacity) );
    }
};

// -----------------------------------------------------------------------------

struct GLLineWidthSave
{
    GLLineWidthSave() { save(); }

    GLLineWidthSave(GLfloat width)
    {
        // Recording has to come first, or the new width would be the one restored.
        save();
        glAssert( glLineWidth(width) );
    }

    ~GLLineWidthSave() { restore(); }

    GLLineWidthSave(const GLLineWidthSave&) = delete;
    GLLineWidthSave& operator=(const GLLineWidthSave&) = delete;

    void save() { glAssert( glGetFloatv(GL_LINE_WIDTH, &_LineWidth) ); }

    void restore()
    {
        // Line widths are positive, so -1 can only mean that no width was recorded.
        if (_LineWidth == -1.f) return;
        glAssert( glLineWidth(_LineWidth) );
    }

    GLfloat _LineWidth = -1.f;
};

// -----------------------------------------------------------------------------

struct GLPointSizeSave
{
    GLPointSizeSave(GLfloat size)
    {
        save();
        glAssert( glPointSize(size) );
    }

    ~GLPointSizeSave() { restore(); }

    GLPointSizeSave(const GLPointSizeSave&) = delete;
    GLPointSizeSave& operator=(const GLPointSizeSave&) = delete;

    void save() { glAssert( glGetFloatv(GL_POINT_SIZE, &_Size) ); }

    // Needs no test for a missing record, because the only constructor saves first.
    void restore() { glAssert( glPointSize(_Size) ); }

    GLfloat _Size = 1.f;
};

// -----------------------------------------------------------------------------

struct GLBlendSave
{
    // Records the factors and equations but not whether blending is enabled; GLEnabledSave with
    // GL_BLEND covers that.
    GLBlendSave() { save(); }

    ~GLBlendSave() { restore(); }

    GLBlendSave(const GLBlendSave&) = delete;
    GLBlendSave& operator=(const GLBlendSave&) = delete;

    void save()
    {
        glAssert( glGetIntegerv (GL_BLEND_SRC, &_src) );
        glAssert( glGetIntegerv (GL_BLEND_DST, &_dst) );
        // The colour and alpha equations can differ, so each is queried and both go back through
        // the separate call.
        glAssert( glGetIntegerv (GL_BLEND_EQUATION, &_eqRGB) );
        glAssert( glGetIntegerv (GL_BLEND_EQUATION_ALPHA, &_eqAlpha) );
    }

    void restore()
    {
        // Zero could not mark an empty record, since GL_ZERO is a valid blend factor with that
        // value.
        if (_src == -1) return;
        glAssert( glBlendEquationSeparate (_eqRGB, _eqAlpha) );
        glAssert( glBlendFunc (_src, _dst) );
    }

    GLint _src = -1;
    GLint _dst = -1;
    GLint _eqRGB = -1;
    GLint _eqAlpha = -1;
};

// -----------------------------------------------------------------------------

struct GLPolygonModeSave
{
    // Sets both faces to one mode, while the record keeps a mode for each face.
    GLPolygonModeSave(GLint mode)
    {
        save();
        glAssert( glPolygonMode(GL_FRONT_AND_BACK, mode) );
    }

    ~GLPolygonModeSave() { restore(); }

    GLPolygonModeSave(const GLPolygonModeSave&) = delete;
    GLPolygonModeSave& operator=(const GLPolygonModeSave&) = delete;

    // This query returns two values, front then back, so the destination must have room for two.
    void save() { glAssert( glGetIntegerv(GL_POLYGON_MODE, _mode ) ); }

    void restore()
    {
        // The faces are restored one by one because they may have differed, for example filled in
        // front and lines behind.
        glAssert( glPolygonMode(GL_FRONT, _mode[0]) );
        glAssert( glPolygonMode(GL_BACK, _mode[1]) );
    }

    GLint _mode[2] = {GL_FILL, GL_FILL};
};

// -----------------------------------------------------------------------------

struct GLColorMaskSave
{
    // Changes nothing itself; the block is free to set the mask. The mask also limits what glClear
    // writes, so a mask left behind would affect later clears too.
    GLColorMaskSave() { save(); }

    ~GLColorMaskSave() { restore(); }

    GLColorMaskSave(const GLColorMaskSave&) = delete;
    GLColorMaskSave& operator=(const GLColorMaskSave&) = delete;

    // The query writes four values, one each for red, green, blue and alpha.
    void save() { glAssert( glGetBooleanv(GL_COLOR_WRITEMASK, _color) ); }

    void restore() { glAssert( glColorMask(_color[0], _color[1], _color[2], _color[3]) ); }

    GLboolean _color[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
};

// -----------------------------------------------------------------------------

struct GLDepthMaskSave
{
    // Depth writes matter to clearing as well: while they are off, glClear leaves the depth buffer
    // untouched.
    GLDepthMaskSave() { save(); }

    ~GLDepthMaskSave() { restore(); }

    GLDepthMaskSave(const GLDepthMaskSave&) = delete;
    GLDepthMaskSave& operator=(const GLDepthMaskSave&) = delete;

    void save() { glAssert( glGetBooleanv(GL_DEPTH_WRITEMASK, &_depthMask) ); }

    void restore() { glAssert( glDepthMask(_depthMask) ); }

    GLboolean _depthMask = GL_TRUE;
};

// -----------------------------------------------------------------------------

struct GLPolygonOffsetSave
{
    /// Sets the offset only: enabling a polygon-offset mode is the caller's business.
    GLPolygonOffsetSave(GLfloat factor, GLfloat units)
    {
        save();
        glAssert( glPolygonOffset(factor, units) );
    }

    ~GLPolygonOffsetSave() { restore(); }

    GLPolygonOffsetSave(const GLPolygonOffsetSave&) = delete;
    GLPolygonOffsetSave& operator=(const GLPolygonOffsetSave&) = delete;

    void save()
    {
        glAssert( glGetFloatv(GL_POLYGON_OFFSET_FACTOR, &_factor) );
        glAssert( glGetFloatv(GL_POLYGON_OFFSET_UNITS, &_units) );
    }

    // OpenGL takes factor and units in one call, so both have to be recorded even if the block
    // changes only one.
    void restore() { glAssert( glPolygonOffset(_factor, _units) ); }

    GLfloat _factor = 0.f;
    GLfloat _units = 0.f;
};

// -----------------------------------------------------------------------------

/// Saves only when its owner asks (the frame buffers keep one process-wide),
/// so it may be built before any OpenGL context exists.
struct GLDrawBufferSave
{
    // Makes no OpenGL call. The mark is -1 because 0 is GL_NONE, a draw buffer that can really be
    // in force.
    GLDrawBufferSave() : _drawBuffer(-1) {}

    ~GLDrawBufferSave() { restore(); }

    GLDrawBufferSave(const GLDrawBufferSave&) = delete;
    GLDrawBufferSave& operator=(const GLDrawBufferSave&) = delete;

    void save() { glAssert( glGetIntegerv(GL_DRAW_BUFFER, &_drawBuffer) ); }

    void restore()
    {
        if (_drawBuffer == -1) return;
        // Acts on the frame buffer bound at this moment, so the owner must restore before binding
        // another one.
        glAssert( glDrawBuffer(_drawBuffer) );
    }

    GLint _drawBuffer;
};

// -----------------------------------------------------------------------------

struct GLTextureBinding2DSave
{
    // The binding belongs to the active texture unit, so the same unit must be active at save and
    // restore. When the unit changes too, declare GLActiveTexUnitSave first: this object is then
    // destroyed first, while its unit is still active.
    GLTextureBinding2DSave() { save(); }

    ~GLTextureBinding2DSave() { restore(); }

    GLTextureBinding2DSave(const GLTextureBinding2DSave&) = delete;
    GLTextureBinding2DSave& operator=(const GLTextureBinding2DSave&) = delete;

    void save() { glAssert( glGetIntegerv(GL_TEXTURE_BINDING_2D, &_BindedTex) ); }

    void restore() { glAssert( glBindTexture(GL_TEXTURE_2D, (GLuint)_BindedTex) ); }

    GLint _BindedTex = 0;
};

// -----------------------------------------------------------------------------

struct GLActiveTexUnitSave
{
    // Takes the enum, such as GL_TEXTURE0 + 2 for the third unit, not the bare index. The query
    // returns the same form, so the recorded value can be passed straight back.
    GLActiveTexUnitSave(GLenum texture)
    {
        save();
        glAssert( glActiveTexture(texture) );
    }

    ~GLActiveTexUnitSave() { restore(); }

    GLActiveTexUnitSave(const GLActiveTexUnitSave&) = delete;
    GLActiveTexUnitSave& operator=(const GLActiveTexUnitSave&) = delete;

    void save() { glAssert( glGetIntegerv(GL_ACTIVE_TEXTURE, &_texUnit) ); }

    void restore() { glAssert( glActiveTexture(_texUnit) ); }

    GLint _texUnit = GL_TEXTURE0;
};

// -----------------------------------------------------------------------------

struct GLCurrentProgrammSave
{
    GLCurrentProgrammSave() { save(); }

    ~GLCurrentProgrammSave() { restore(); }

    GLCurrentProgrammSave(const GLCurrentProgrammSave&) = delete;
    GLCurrentProgrammSave& operator=(const GLCurrentProgrammSave&) = delete;

    void save() { glAssert( glGetIntegerv(GL_CURRENT_PROGRAM, &_prog_id) ); }

    // A recorded 0 means that no program was in use, and restoring it returns drawing to the
    // fixed-function pipeline.
    void restore() { glAssert( glUseProgram( _prog_id) ); }

    GLint _prog_id = 0;
};

// clang-format on
