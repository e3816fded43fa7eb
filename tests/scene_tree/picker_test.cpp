/*
 * Checks that Picker's shared steps keep the selection and the active element consistent while a
 * callback runs for each element. Test_picker stubs the other operations and routes set_selected()
 * and remove() into set_selected_fun() and remove_fun() with plain functions. Those record into
 * globals: the element and state of each selection call, and the value of _active at each
 * deletion. SetUp() empties the records so that counts start from zero in each test.
 */
#include "scene_tree/picker.hpp"
#include "scene_tree/picker_io.hpp"

#include <gtest/gtest.h>

namespace {

struct Counted_data : public Data
{
    explicit Counted_data(int* deleted) : _deleted(deleted) {}
    ~Counted_data() override
    {
        // The fixture's stack elements pass null and are not counted.
        if (_deleted) ++*_deleted;
    }
    Transfo frame() const override { return Transfo::identity(); }
    EData::Data_t type_data() const override { return EData::OBJECT; }
    Data* clone() const override { return nullptr; }
    int* _deleted;
};

// What the callbacks saw, for the checks below (plain functions have no context argument).
Picker* g_seen_picker = nullptr;
std::vector<std::pair<Data*, bool>> g_seen;
std::vector<Data*> g_active_at_call;

void record_select(Data* d, bool state)
{
    g_seen.emplace_back(d, state);
}

void delete_element(Data* d)
{
    // Read before the delete, so the record shows whether _active was already cleared while d
    // still existed.
    g_active_at_call.push_back(g_seen_picker->_active);
    delete d;
}

// The least concrete picker: exposes the shared steps.
struct Test_picker : public Picker
{
    void transform(const Data_set&, const Transfo&) override {}
    void save_transform(const Data_set&, Saved_frames&) override {}
    void load_transform(const Saved_frames&) override {}
    bool select(Data_set&, const Vec2i_cu&, const Params&) override { return false; }
    void set_selected(const Data_set& s, bool state) override
    {
        set_selected_fun(s, state, record_select);
    }
    void set_selected_all(bool) override {}
    void paste(Data_set_copy&) override {}
    void remove(const Data_set& s) override
    {
        // delete_element() dereferences this pointer, so it has to be set for as long as
        // remove_fun() runs.
        g_seen_picker = this;
        remove_fun(s, delete_element);
        g_seen_picker = nullptr;
    }
    void set_parent(const Data_set&, Data*) override {}
};

class Picker_fixture : public testing::Test
{
protected:
    void SetUp() override
    {
        g_seen.clear();
        g_active_at_call.clear();
    }
    int deleted = 0;
    Counted_data a{nullptr}, b{nullptr}, c{nullptr};
    Test_picker p;
};

} // namespace

TEST_F(Picker_fixture, construction)
{
    EXPECT_TRUE(p._selected.empty());
    EXPECT_EQ(p._active, nullptr);
    EXPECT_EQ(p._picker_io, nullptr);
}

TEST_F(Picker_fixture, set_selected_true_adds_and_keeps_active)
{
    // c becomes active before it is selected; adding it to the selection must not reset that.
    p.set_active(&c);
    p.set_selected(Data_set{&a, &c}, true);
    EXPECT_EQ(p._selected, (Data_set{&a, &c}));
    EXPECT_EQ(p._active, &c);
    ASSERT_EQ(g_seen.size(), 2u);
    EXPECT_TRUE(g_seen[0].second && g_seen[1].second);
    // Address order.
    EXPECT_LT(g_seen[0].first, g_seen[1].first);
}

TEST_F(Picker_fixture, set_selected_false_on_active_clears_it)
{
    p.set_selected(Data_set{&a, &b, &c}, true);
    p.set_active(&b);
    p.set_selected(Data_set{&b}, false);
    EXPECT_EQ(p._active, nullptr);
    EXPECT_EQ(p._selected, (Data_set{&a, &c}));
}

TEST_F(Picker_fixture, set_selected_false_of_the_selection_itself)
{
    p.set_selected(Data_set{&a, &b}, true);
    // The argument is the very set being emptied. Two records from the first call and two from
    // this one make four, so no element is skipped as entries disappear.
    p.set_selected(p._selected, false);
    EXPECT_TRUE(p._selected.empty());
    EXPECT_EQ(g_seen.size(), 4u);
}

TEST_F(Picker_fixture, remove_clears_active_before_the_callback)
{
    Data* x = new Counted_data(&deleted);
    Data* y = new Counted_data(&deleted);
    p.set_selected(Data_set{x, y}, true);
    p.set_active(x);
    p.remove(Data_set{x, y});
    EXPECT_EQ(deleted, 2);
    ASSERT_EQ(g_active_at_call.size(), 2u);
    // Clearing _active only when x's turn came would fail here whenever y was deleted first.
    EXPECT_EQ(g_active_at_call[0], nullptr);
    EXPECT_EQ(g_active_at_call[1], nullptr);
    EXPECT_EQ(p._active, nullptr);
    // No dangling pointer is left in the selection.
    EXPECT_TRUE(p._selected.empty());
}

TEST_F(Picker_fixture, remove_of_the_selection_itself)
{
    Data* x = new Counted_data(&deleted);
    p.set_selected(Data_set{x}, true);
    // The set passed in is also the one to be purged, yet its element must be deleted exactly
    // once.
    p.remove(p._selected);
    EXPECT_EQ(deleted, 1);
    EXPECT_TRUE(p._selected.empty());
}

TEST(Picker_io, base_consumes_nothing)
{
    Picker_io io;
    EXPECT_EQ(io._io, nullptr);
    // The handlers get null events, so the base versions must return false without reading them.
    EXPECT_FALSE(io.mouse_press(nullptr));
    EXPECT_FALSE(io.mouse_release(nullptr));
    EXPECT_FALSE(io.mouse_move(nullptr));
    EXPECT_FALSE(io.wheel(nullptr));
    EXPECT_FALSE(io.key_press(nullptr));
    EXPECT_FALSE(io.key_release(nullptr));
}
