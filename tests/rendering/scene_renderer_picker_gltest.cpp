#include "support/scene_fixture.hpp"

#include "hrbf/obj_hrbf.hpp"
#include "hrbf/obj_hrbf_edit_pick.hpp"
#include "utils/gl_utils/glpick_fbo.hpp"

namespace {

const Color k_green(0.f, 0.8f, 0.f, 1.f);
const Color k_blue(0.f, 0.f, 0.9f, 1.f);

using Scene_pick = Scene_fixture;

} // namespace

TEST_F(Scene_pick, background_and_empty_scene_hit_nothing)
{
    Data_set res;
    EXPECT_FALSE(pick(Point_cu(0, 0, 0), res));

    Quad_obj* q = add_quad(k_green, 1.f, Point_cu(0, 0, 0));
    res.insert(q);
    EXPECT_FALSE(pick(Point_cu(3, 3, 0), res));
    EXPECT_TRUE(res.empty());

    EXPECT_TRUE(pick(Point_cu(0.5f, 0.5f, 0), res));
    EXPECT_EQ(res, Data_set{q});
}

TEST_F(Scene_pick, nearest_pickable_object_wins_hidden_ones_included)
{
    Quad_obj* back = add_quad(k_green, 2.f, Point_cu(0, 0, 0));
    Quad_obj* front = add_quad(k_blue, 2.f, Point_cu(0, 0, 1));
    Quad_obj* last = add_quad(k_green, 0.5f, Point_cu(1.5f, 1.5f, 2));
    front->_flags = EObj::VISIBLE; // not pickable
    last->_flags = EObj::PICKABLE; // hidden

    int flags_seen = -1;
    bool shader_seen = true;
    back->_on_draw = [&](Test_obj& o) {
        flags_seen = o._flags;
        shader_seen = Obj::_use_shader;
    };
    Data_set res;
    EXPECT_TRUE(pick(Point_cu(-1, -1, 0), res));
    EXPECT_EQ(res, Data_set{back});
    EXPECT_EQ(front->_draws, 0);
    // The id drawing sees VISIBLE | PICKABLE and no shaders; both come back afterwards.
    EXPECT_EQ(flags_seen, EObj::VISIBLE | EObj::PICKABLE);
    EXPECT_FALSE(shader_seen);
    EXPECT_EQ(back->_flags, int(Obj::k_default_flags));
    EXPECT_TRUE(Obj::_use_shader);

    EXPECT_TRUE(pick(Point_cu(1.5f, 1.5f, 2), res));
    EXPECT_EQ(res, Data_set{last});
}

TEST_F(Scene_pick, uses_its_own_camera_whatever_the_last_frame_left)
{
    Quad_obj* q = add_quad(k_green, 0.5f, Point_cu(2, 1, 0));
    renderer->draw();
    // A projection and matrix mode left by something else drawn after the frame.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-100, 100, -100, 100, -100, 100);
    Data_set res;
    EXPECT_TRUE(pick(Point_cu(2, 1, 0), res));
    EXPECT_EQ(res, Data_set{q});
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_PROJECTION);
}

TEST_F(Scene_pick, after_a_resize_the_pick_follows_the_new_size)
{
    // An object at the right edge of a viewport made wider: its pixel lies outside the old size.
    const int w = 2 * k_width, h = k_height + 40;
    renderer->render_ctx()->reshape(w, h);
    cam.set_viewport(0, 0, w, h);
    const Point_cu at = cam.un_project(Point_cu(float(w - 6), float(h - 6), 0.9f));
    Quad_obj* q = add_quad(k_green, 0.3f, at);
    ASSERT_GT(to_pixel(at).x, k_width);
    Data_set res;
    EXPECT_TRUE(pick(at, res));
    EXPECT_EQ(res, Data_set{q});
}

TEST_F(Scene_pick, hrbf_object_is_picked_on_its_surface)
{
    Obj_HRBF* hrbf = new Obj_HRBF();
    hrbf->_local_frame = Transfo::translate(1.f, 0.f, 0.f);
    tree.register_obj(hrbf);
    Quad_obj* behind = add_quad(k_green, 3.f, Point_cu(0, 0, -2));
    Data_set res;
    EXPECT_TRUE(pick(Point_cu(1.3f, -0.2f, 0), res));
    EXPECT_EQ(res, Data_set{hrbf});
    // Inside the box but off the surface (its corner), the object behind is hit.
    const BBox_cu box = hrbf->get_bbox();
    EXPECT_TRUE(pick(Point_cu(1.f + box.pmax.x - 0.05f, box.pmax.y - 0.05f, 0), res));
    EXPECT_EQ(res, Data_set{behind});
}

TEST_F(Scene_pick, hrbf_object_whose_samples_are_shown_is_picked_on_them)
{
    // The samples show while another viewport edits them; smoothed points drawn into the
    // integer id buffer stopped the driver.
    Obj_HRBF* hrbf = new Obj_HRBF();
    tree.register_obj(hrbf);
    hrbf->_picker->hold();
    const Point_cu sample = hrbf->_samples.front()._pos;
    Data_set res;
    EXPECT_TRUE(pick(sample, res));
    EXPECT_EQ(res, Data_set{hrbf});
    hrbf->_picker->release();
    EXPECT_FALSE(glIsEnabled(GL_POINT_SMOOTH));
}
