#include "gl_test_env.hpp"

#include "gl_context.hpp"

#include <string>

void Gl_test_env::SetUp()
{
    std::string error;
    ASSERT_TRUE(Gl_context::open(_argc, _argv, error)) << error;
}

void Gl_test_env::TearDown()
{
    Gl_context::close();
}

QGLWidget* Gl_test_env::widget()
{
    return Gl_context::widget();
}

void Gl_test_env::make_current()
{
    if (Gl_context::widget()) Gl_context::widget()->makeCurrent();
}

// Keep shared objects mapped until exit, so that leak reports from inside the GL
// driver name their library and the suppressions can match them.
extern "C" int dlclose(void*)
{
    return 0;
}
