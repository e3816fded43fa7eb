/*
 * Checks a scene object that holds a mesh, from its state when new through loading to drawing.
 * Drawing goes to an offscreen target whose centre pixel is read back, which shows both whether
 * something was drawn and which colour source was used.
 */
#include "meshes/obj_mesh.hpp"

#include "meshes/mesh_gl_fixture.hpp"

using namespace Mesh_gl_fixture;

TEST(Obj_mesh, fresh_object)
{
    Obj_mesh obj;
    EXPECT_EQ(obj.type_object(), EObj::MESH);
    EXPECT_EQ(obj._flags, 15);
    EXPECT_EQ(obj._render_mode, EObj::PEELED);
    EXPECT_EQ(obj.clone(), nullptr);
    EXPECT_EQ(obj.type_data(), EData::OBJECT);
    EXPECT_FALSE(obj._is_selected);
    EXPECT_EQ(obj._parent, nullptr);
    Offscreen target;
    obj.draw(); // nothing loaded: nothing drawn
    // Zero alpha at the centre means that no fragment was written there.
    EXPECT_EQ(target.centre()[3], 0);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

TEST(Obj_mesh, load_prints_once_and_draws)
{
    Obj_mesh obj;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(obj.load(square()));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Mesh is not a closed mesh\nmesh loaded\n");
    EXPECT_TRUE(obj._mesh._is_initialized);

    Offscreen target;
    glColor4f(0.f, 1.f, 0.f, 1.f);
    // The flag is static and so shared by every object; it is put back below for the tests that
    // follow.
    const bool saved = Obj::_use_shader;
    Obj::_use_shader = true; // peeled mode: per-vertex colours (1, 1, 1, 0.99)
    obj.draw();
    // An alpha of 0.99 is stored in 8 bits as 0.99 * 255 = 252.45, hence 252.
    expect_pixel(target.centre(), {255, 255, 255, 252});
    target.clear();
    Obj::_use_shader = false; // positions and normals only: the current colour
    obj.draw();
    expect_pixel(target.centre(), {0, 255, 0, 255});
    Obj::_use_shader = saved;
    // Drawing must leave no buffer bound and no colour array enabled, or later drawing would pick
    // them up.
    EXPECT_EQ(get_int(GL_ARRAY_BUFFER_BINDING), 0);
    EXPECT_EQ(get_int(GL_ELEMENT_ARRAY_BUFFER_BINDING), 0);
    EXPECT_FALSE(glIsEnabled(GL_COLOR_ARRAY));
}

TEST(Obj_mesh, unbuildable_record_is_refused_silently)
{
    Obj_mesh obj;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(obj.load(Loader::Abs_mesh()));
    // The error stream is captured but not compared; only standard output has to stay empty.
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_FALSE(obj._mesh._is_initialized);
}
