#include "support/scene_fixture.hpp"

#include "hrbf/obj_hrbf.hpp"
#include "hrbf/obj_hrbf_edit_pick.hpp"
#include "hrbf/sample_ref.hpp"
#include "meshes/mesh_gl_fixture.hpp"
#include "meshes/obj_mesh.hpp"
#include "support/gl_test_env.hpp"

#include <QGLWidget>

#include <cstdio>
#include <functional>

namespace {

const Scene_fixture::Rgb k_background{26, 26, 26};
const Scene_fixture::Rgb k_red{255, 0, 0};
const Scene_fixture::Rgb k_dark_red{128, 0, 0};
const Scene_fixture::Rgb k_white{255, 255, 255};
const Scene_fixture::Rgb k_orange{255, 168, 64};
const Scene_fixture::Rgb k_green_px{0, 204, 0};
const Color k_green(0.f, 0.8f, 0.f, 1.f);

using Scene_frame = Scene_fixture;

Point_cu mid(const Point_cu& a, const Point_cu& b)
{
    return Point_cu((a.x + b.x) / 2.f, (a.y + b.y) / 2.f, (a.z + b.z) / 2.f);
}

} // namespace

TEST_F(Scene_frame, background_where_nothing_is_drawn_and_no_frame_is_asked_for)
{
    EXPECT_FALSE(renderer->draw());
    target.shoot("background_empty");
    EXPECT_EQ(pixel(0, 0), k_background);
    EXPECT_EQ(pixel(k_width / 2, k_height / 2), k_background);

    Scene_renderer no_tree(&cam, nullptr, k_width, k_height);
    EXPECT_FALSE(no_tree.draw());
    EXPECT_EQ(pixel(k_width - 1, k_height - 1), k_background);
}

TEST_F(Scene_frame, passes_draw_each_object_as_often_as_its_lists_say)
{
    Quad_obj* plain = add_quad(k_green, 0.5f, Point_cu(-2, 0, 0));
    Quad_obj* wired = add_quad(k_green, 0.5f, Point_cu(0, 0, 0));
    wired->_flags |= EObj::WIRES;
    Quad_obj* outlined = add_quad(k_green, 0.5f, Point_cu(2, 0, 0));
    outlined->_is_selected = true;
    Quad_obj* hidden = add_quad(k_green, 0.5f, Point_cu(2, 2, 0));
    hidden->_flags = EObj::PICKABLE;

    // While drawn as outline wires an object sees the flag word 1 and no shaders.
    std::vector<std::pair<int, bool>> seen;
    outlined->_on_draw = [&](Test_obj& o) { seen.emplace_back(o._flags, Obj::_use_shader); };
    renderer->draw();
    EXPECT_EQ(plain->_draws, 1);
    EXPECT_EQ(wired->_draws, 2);
    // Twice as wires and once filled for the stencil, then once more as itself.
    EXPECT_EQ(outlined->_draws, 4);
    EXPECT_EQ(hidden->_draws, 0);
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0], std::make_pair(int(EObj::VISIBLE), false));
    EXPECT_EQ(seen[1], std::make_pair(int(Obj::k_default_flags), true));
    EXPECT_EQ(seen[2], std::make_pair(int(EObj::VISIBLE), false));
    EXPECT_EQ(seen[3], std::make_pair(int(Obj::k_default_flags), true));
    EXPECT_EQ(outlined->_flags, int(Obj::k_default_flags));
    EXPECT_TRUE(Obj::_use_shader);

    // What the viewport draws next starts from the camera's view.
    GLfloat mv[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, mv);
    const Transfo eye = cam.get_eye_transfo().transpose();
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(mv[i], eye.m[i], 1e-5f) << i;
}

TEST_F(Scene_frame, stencil_outline_shows_outside_the_shape_only_red_when_active)
{
    Quad_obj* active = add_quad(k_green, 1.f, Point_cu(-2, 0, 0));
    Quad_obj* other = add_quad(k_green, 1.f, Point_cu(2, 0, 0));
    renderer->picker()->set_selected({active, other}, true);
    renderer->picker()->set_active(active);
    renderer->draw();
    target.shoot("outlines", 2);

    // The outline's pixels sit just outside the edges; inside, the shape keeps its colour.
    const struct
    {
        Quad_obj* obj;
        Scene_fixture::Rgb outline;
    } cases[] = {{active, k_red}, {other, k_dark_red}};
    for (const auto& c : cases) {
        const Point_cu o = c.obj->global_frame().get_org();
        const Vec2i_cu right = to_pixel(Point_cu(o.x + 1.f, o.y, 0.f));
        const Vec2i_cu centre = to_pixel(o);
        EXPECT_EQ(pixel(right.x + 1, right.y), c.outline);
        EXPECT_EQ(pixel(right.x - 2, right.y), k_green_px);
        EXPECT_EQ(pixel(centre.x, centre.y), k_green_px);
        EXPECT_EQ(pixel(right.x + 5, right.y), k_background);
    }
}

TEST_F(Scene_frame, stippled_red_link_from_a_child_to_its_parent)
{
    Quad_obj* parent = add_quad(k_green, 0.2f, Point_cu(-3, -1, 0));
    Quad_obj* child = add_quad(k_green, 0.2f, Point_cu(3, 1, 0));
    // Red and not red pixels along the segment between the two origins.
    auto count_red = [&]() {
        int red = 0, samples = 0;
        for (int i = 20; i <= 80; ++i, ++samples) {
            const float t = float(i) / 100.f;
            const Point_cu p(-3.f + 6.f * t, -1.f + 2.f * t, 0.f);
            if (colour_near(p, k_red, 1, 0)) ++red;
        }
        return std::make_pair(red, samples);
    };
    renderer->draw();
    EXPECT_EQ(count_red().first, 0) << "objects under the root have no link";

    renderer->picker()->set_parent({child}, parent);
    child->_flags = EObj::PICKABLE; // hidden objects keep their link
    renderer->draw();
    target.shoot("parent_link");
    const auto counts = count_red();
    EXPECT_GT(counts.first, counts.second / 4);
    EXPECT_LT(counts.first, counts.second);
}

TEST_F(Scene_frame, hrbf_box_white_unselected_orange_selected)
{
    Obj_HRBF* hrbf = new Obj_HRBF();
    tree.register_obj(hrbf);
    hrbf->_local_frame = Transfo::translate(1.f, 0.5f, 0.f);
    const BBox_cu box = hrbf->get_bbox();
    ASSERT_LT(box.pmin.x, box.pmax.x);
    // The middle of the front bottom edge, in world coordinates.
    const Point_cu edge = hrbf->_local_frame * mid(Point_cu(box.pmin.x, box.pmin.y, box.pmax.z),
                                                   Point_cu(box.pmax.x, box.pmin.y, box.pmax.z));
    renderer->draw();
    target.shoot("hrbf_unselected");
    EXPECT_TRUE(colour_near(edge, k_white));
    EXPECT_FALSE(colour_near(edge, k_orange));

    renderer->picker()->set_selected({hrbf}, true);
    renderer->draw();
    target.shoot("hrbf_selected");
    EXPECT_TRUE(colour_near(edge, k_orange));
    EXPECT_FALSE(colour_near(edge, k_white));

    // Without samples the box is empty: no box at all, selected or not.
    Data_set samples;
    for (Sample_ref* ref : hrbf->_samples_ref)
        samples.insert(ref);
    hrbf->_picker->remove(samples);
    ASSERT_EQ(hrbf->nb_samples(), 0);
    for (bool selected : {true, false}) {
        hrbf->_is_selected = selected;
        renderer->draw();
        const QImage img = target.image();
        int lit = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (qRed(img.pixel(x, y)) > 100) ++lit;
        EXPECT_EQ(lit, 0) << "selected " << selected;
    }
}

TEST_F(Scene_frame, peeled_quad_keeps_the_background_and_shows_opaque_lines_through)
{
    Obj_HRBF* hrbf = new Obj_HRBF();
    tree.register_obj(hrbf);
    const BBox_cu box = hrbf->get_bbox();
    const Point_cu front_edge = mid(Point_cu(box.pmin.x, box.pmin.y, box.pmax.z),
                                    Point_cu(box.pmax.x, box.pmin.y, box.pmax.z));
    // A green transparent quad in front of the box's lower half, another one behind it all.
    Quad_obj* front =
        add_quad(k_green, 1.5f, Point_cu(0, box.pmin.y, box.pmax.z + 1.f), nullptr, EObj::PEELED);
    Quad_obj* back =
        add_quad(Color(0.f, 0.f, 1.f, 1.f), 0.4f,
                 Point_cu(box.pmax.x, box.pmax.y, box.pmin.z - 1.f), nullptr, EObj::PEELED);
    renderer->draw();
    target.shoot("peeled_over_box");

    // Six peeling passes and the depth-only pass.
    EXPECT_EQ(front->_draws, 7);
    EXPECT_EQ(back->_draws, 7);
    EXPECT_EQ(pixel(0, 0), k_background);
    EXPECT_EQ(pixel(k_width - 1, k_height - 1), k_background);

    // Over the background the quad is half transparent: green over grey.
    const Rgb over_bg = pixel_at(Point_cu(-1.2f, box.pmin.y - 1.f, box.pmax.z + 1.f));
    EXPECT_GT(over_bg[1], 100);
    EXPECT_LT(over_bg[0], 30);
    EXPECT_LT(over_bg[2], 30);
    // Over the white edge the white still comes through in red and blue.
    const Vec2i_cu e = to_pixel(front_edge);
    int best = 0;
    for (int dy = -1; dy <= 1; ++dy)
        best = std::max(best, pixel(e.x, e.y + dy)[0]);
    EXPECT_GT(best, 100);
    // The quad behind the box does not cover the box's far corner lines.
    EXPECT_TRUE(colour_near(Point_cu(box.pmax.x, box.pmax.y, box.pmin.z), k_white, 1));
}

namespace {

// Mesh objects (transparent, white) and HRBF objects with their four start-up samples.
struct Surface_and_mesh : Scene_fixture
{
    /// A loaded square mesh of half side `half` facing the camera at `at`, depth-peeled.
    Obj_mesh* add_mesh(float half, const Point_cu& at)
    {
        Obj_mesh* m = new Obj_mesh();
        testing::internal::CaptureStdout(); // its load notes
        EXPECT_TRUE(m->load(Mesh_gl_fixture::square()));
        testing::internal::GetCapturedStdout();
        m->_local_frame = Transfo::translate(Vec3_cu(at.x, at.y, at.z)) * Transfo::scale(half);
        tree.register_obj(m);
        return m;
    }
    Obj_HRBF* add_hrbf(const Point_cu& at)
    {
        Obj_HRBF* h = new Obj_HRBF();
        h->_local_frame = Transfo::translate(Vec3_cu(at.x, at.y, at.z));
        tree.register_obj(h);
        return h;
    }
    Rgb pixel_at_in(const Gl_offscreen& t, const Point_cu& p) const
    {
        const Vec2i_cu px = to_pixel(p);
        const std::array<int, 4> v = t.pixel(px.x, px.y);
        return Rgb{v[0], v[1], v[2]};
    }
    static bool differ(const Rgb& a, const Rgb& b, int by)
    {
        for (int c = 0; c < 3; ++c)
            if (std::abs(a[c] - b[c]) > by) return true;
        return false;
    }
};

} // namespace

TEST_F(Surface_and_mesh, surface_is_drawn_also_in_a_frame_that_peels_a_mesh)
{
    // Off the surface's highlight, inside its box.
    const Point_cu on_surface(-1.5f + 0.35f, -0.25f, 0.f);
    add_hrbf(Point_cu(-1.5f, 0, 0));
    renderer->draw();
    const Rgb alone = pixel_at(on_surface);
    EXPECT_TRUE(differ(alone, k_background, 20));
    EXPECT_TRUE(differ(alone, k_white, 20));

    add_mesh(1.f, Point_cu(2.5f, 0, 0));
    renderer->draw();
    target.shoot("surface_beside_mesh");
    EXPECT_FALSE(differ(pixel_at(on_surface), alone, 2));
    EXPECT_TRUE(differ(pixel_at(Point_cu(2.5f, -0.5f, 0)), k_background, 20));
}

TEST_F(Surface_and_mesh, transparent_mesh_in_front_lets_the_surface_show_through)
{
    // Off the highlight and off the square's diagonal wire.
    const Point_cu p(0.35f, -0.25f, 0.f);
    Obj_mesh* mesh = add_mesh(2.f, Point_cu(0, 0, 3));
    renderer->draw();
    const Rgb mesh_alone = pixel_at(p);

    add_hrbf(Point_cu(0, 0, 0));
    mesh->_flags &= ~EObj::VISIBLE;
    renderer->draw();
    const Rgb surface_alone = pixel_at(p);

    mesh->_flags |= EObj::VISIBLE;
    renderer->draw();
    target.shoot("surface_behind_mesh");
    const Rgb both = pixel_at(p);
    EXPECT_TRUE(differ(both, mesh_alone, 20)) << "the surface does not show through";
    EXPECT_TRUE(differ(both, surface_alone, 20)) << "the mesh is not drawn over the surface";

    // Behind the surface, the mesh is hidden where the surface is.
    mesh->_local_frame = Transfo::translate(0.f, 0.f, -3.f) * Transfo::scale(2.f);
    renderer->draw();
    EXPECT_FALSE(differ(pixel_at(p), surface_alone, 2));
}

TEST_F(Surface_and_mesh, two_viewports_over_one_tree_survive_a_removal_made_in_either)
{
    Obj_HRBF* hrbf = add_hrbf(Point_cu(-1.5f, 0, 0));
    Obj_mesh* mesh = add_mesh(1.f, Point_cu(2.5f, 0, 0));
    const Data_set both_objs{hrbf, mesh};
    renderer->picker()->set_selected(both_objs, true);
    renderer->picker()->set_active(mesh);

    // A second viewport: its own context sharing the first one's objects, as the window's are.
    std::unique_ptr<QGLWidget> second_widget = Gl_test_env::new_shared_widget();
    {
        Gl_offscreen second_target(k_width, k_height);
        Scene_renderer second(&cam, &tree, k_width, k_height);
        second.picker()->set_selected(both_objs, true);
        second.picker()->set_active(hrbf);
        second.draw();
        const Rgb second_mesh = pixel_at_in(second_target, Point_cu(2.5f, 0, 0));
        EXPECT_TRUE(differ(second_mesh, k_background, 20));

        // The first viewport deletes both objects...
        Gl_test_env::make_current();
        target.bind();
        renderer->draw();
        renderer->picker()->set_selected(both_objs, false);
        renderer->picker()->remove(both_objs);
        renderer->draw();
        EXPECT_EQ(pixel_at(Point_cu(2.5f, 0, 0)), k_background);

        // ...and the second one goes on with nothing left of them (ASan watches).
        second_widget->makeCurrent();
        second_target.bind();
        EXPECT_TRUE(second.picker()->_selected.empty());
        EXPECT_EQ(second.picker()->_active, nullptr);
        second.draw();
        EXPECT_EQ(pixel_at_in(second_target, Point_cu(2.5f, 0, 0)), k_background);
        second.picker()->set_selected_all(true);
        EXPECT_TRUE(second.picker()->_selected.empty());
    }
    Gl_test_env::make_current();
    target.bind();
}

TEST(Scene_frame_death, an_implicit_render_mode_on_a_non_surface_names_the_object)
{
    EXPECT_DEATH(
        {
            Gl_offscreen target(32, 32);
            Camera cam;
            Scene_tree tree;
            Test_obj* o = new Test_obj();
            o->_name = "plain quad";
            o->_render_mode = EObj::IMPLICIT;
            tree.register_obj(o);
            Scene_renderer renderer(&cam, &tree, 32, 32);
            renderer.draw();
        },
        "ERROR: the object \"plain quad\".*not an implicit surface");
}
