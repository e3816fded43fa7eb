/*
 * Checks how an object's world frame follows from its local frame and its chain of parents, using
 * Obj_dummy nodes linked by hand without a tree class. The fixture writes _parent, _sons and
 * _local_frame directly, so a test that adds a node has to set the links it needs. World frames
 * are read with global_frame() and changed with set_transform() and transform(). Products are
 * compared within a tolerance, plain copies exactly.
 */
#include "scene_tree/obj.hpp"
#include "scene_tree/obj_dummy.hpp"

#include <gtest/gtest.h>

namespace {

const float k_pi = 3.14159265358979f;

// Compares the 16 matrix entries one by one; the tolerance absorbs float rounding from products
// and inverses.
void expect_near(const Transfo& a, const Transfo& b, float eps = 1e-5f)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(a.m[i], b.m[i], eps) << "element " << i;
}

void expect_near(const Point_cu& a, const Point_cu& b, float eps = 1e-5f)
{
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// Parent rotated a quarter turn about z and moved by (1, 0, 0), with one child.
struct Parent_child : ::testing::Test
{
    Obj_dummy parent, child;
    Transfo parent_frame =
        Transfo::translate(1.f, 0.f, 0.f) * Transfo::rotate(Vec3_cu(0, 0, 1), k_pi / 2.f);

    void SetUp() override
    {
        parent._local_frame = parent_frame;
        child._parent = &parent;
        parent._sons.push_back(&child);
        child._local_frame = Transfo::translate(0.f, 0.f, 3.f);
    }
};

} // namespace

TEST(Obj, new_object_defaults)
{
    Obj_dummy o;
    EXPECT_FALSE(o._is_selected);
    EXPECT_TRUE(o._name.empty());
    EXPECT_EQ(o._local_frame, Transfo::identity());
    EXPECT_EQ(o._parent, nullptr);
    EXPECT_TRUE(o.sons().empty());
    // The exact value pins all the default bits at once; the checks below name only three flags.
    EXPECT_EQ(o._flags, 11);
    EXPECT_TRUE(o._flags & EObj::VISIBLE);
    EXPECT_TRUE(o._flags & EObj::PICKABLE);
    EXPECT_FALSE(o._flags & EObj::WIRES);
    EXPECT_EQ(o._render_mode, EObj::PLAIN);
    EXPECT_EQ(o.type_object(), EObj::DUMMY);
    EXPECT_EQ(o.type_data(), EData::OBJECT);
    EXPECT_EQ(o.clone(), nullptr);
    EXPECT_TRUE(Obj::_use_shader);
}

TEST(Obj, parentless_world_frame_is_local_frame)
{
    Obj_dummy o;
    o._local_frame = Transfo::rotate(Vec3_cu(1, 1, 0), 0.3f) * Transfo::translate(2.f, 3.f, 4.f);
    EXPECT_EQ(o.global_frame(), o._local_frame);
    EXPECT_EQ(o.frame(), o._local_frame);
    EXPECT_EQ(global_frame_of(nullptr), Transfo::identity());
}

TEST_F(Parent_child, world_frame_composes_from_the_top)
{
    expect_near(child.global_frame(), parent_frame * child._local_frame);
    // The child's origin is (0, 0, 3) in the parent. The quarter turn about z leaves it there and
    // the shift gives (1, 0, 3).
    expect_near(child.global_frame() * Point_cu(0, 0, 0), Point_cu(1, 0, 3));
    // Three levels: grandparent frame is included.
    Obj_dummy grand;
    grand._local_frame = Transfo::scale(2.f);
    // Only the upward link is set and grand has no sons, so the world frame has to come from
    // following _parent.
    parent._parent = &grand;
    expect_near(child.global_frame(), Transfo::scale(2.f) * parent_frame * child._local_frame);
}

TEST_F(Parent_child, set_transform_identity_gives_inverse_parent_frame)
{
    child.set_transform(Transfo::identity());
    // The world frame is parent * local, so making it the identity needs the parent's inverse as
    // local frame.
    expect_near(child._local_frame, parent_frame.fast_invert());
    expect_near(child.global_frame(), Transfo::identity());
}

TEST_F(Parent_child, transform_moves_world_origin_whatever_the_parent_rotation)
{
    const Point_cu before = child.global_frame() * Point_cu(0, 0, 0);
    const Transfo old_world = child.global_frame();
    const Transfo t = Transfo::translate(0.f, 0.f, 2.f);
    child.transform(t);
    // The origin goes from (1, 0, 3) to (1, 0, 5).
    expect_near(child.global_frame() * Point_cu(0, 0, 0), before + Vec3_cu(0, 0, 2));
    expect_near(child.global_frame(), t * old_world);

    // A rotation about a world point: new world frame is T times the old one.
    const Transfo r = Transfo::rotate(Point_cu(5, 0, 0), Vec3_cu(0, 1, 0), 0.4f);
    const Transfo w = child.global_frame();
    child.transform(r);
    expect_near(child.global_frame(), r * w);
}

TEST_F(Parent_child, deleting_an_object_leaves_its_neighbours_untouched)
{
    Obj_dummy* o = new Obj_dummy();
    o->_parent = &parent;
    o->_sons.push_back(&child);
    parent._sons.push_back(o);
    // From here on parent._sons[1] is a dangling address: the size can be checked, but the entry
    // must not be dereferenced.
    delete o;
    // Only the tree detaches objects: the pointers stay as they were.
    EXPECT_EQ(parent._sons.size(), 2u);
    EXPECT_EQ(child._parent, &parent);
}
