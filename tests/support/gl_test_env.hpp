#pragma once

// GoogleTest environment giving every test of a GL test program a current
// OpenGL context (Mesa under Xvfb in CI) with GLEW initialised.

#include "utils/gl_utils/gl_includes.hpp"

#include <gtest/gtest.h>

#include <memory>

class QApplication;
class QGLWidget;

class Gl_test_env : public testing::Environment
{
public:
    Gl_test_env(int& argc, char** argv) : _argc(argc), _argv(argv) {}

    void SetUp() override;
    void TearDown() override;

    /// The hidden widget that owns the context (for tests that need its size or to re-bind it).
    static QGLWidget* widget();
    /// Make the test context current again (after a test bound another one).
    static void make_current();
    /// A second hidden widget whose context shares the test context's objects,
    /// as every viewport's shares the hidden widget's; its context is current
    /// on return. Make the test context current again before deleting it.
    static std::unique_ptr<QGLWidget> new_shared_widget();

private:
    int& _argc;
    char** _argv;
};
