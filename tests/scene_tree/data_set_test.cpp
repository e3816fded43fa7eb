/*
 * Checks that Data_set combines pointers as a mathematical set and never deletes them, while
 * Data_set_copy owns what is inserted. Elements compare by address, and their destructors add to a
 * shared int, so a test can tell membership from ownership. The Data_set tests use stack objects
 * and compare whole sets; the Data_set_copy test hands over heap objects and reads the counter
 * after clear() and after the scope ends.
 */
#include "scene_tree/data_set.hpp"
#include "scene_tree/data_set_copy.hpp"

#include <gtest/gtest.h>

namespace {

// Counts its deletions so that ownership can be checked.
struct Counted_data : public Data
{
    // The counter must outlive the object, since the destructor writes through the pointer without
    // a null test.
    explicit Counted_data(int* deleted) : _deleted(deleted) {}
    ~Counted_data() override { ++*_deleted; }
    Transfo frame() const override { return Transfo::identity(); }
    EData::Data_t type_data() const override { return EData::OBJECT; }
    Data* clone() const override { return nullptr; }
    int* _deleted;
};

} // namespace

TEST(Data_set, insert_is_a_union)
{
    int deleted = 0;
    Counted_data a(&deleted), b(&deleted), c(&deleted);
    Data_set s{&a, &b};
    s.insert(Data_set{&b, &c});
    EXPECT_EQ(s, (Data_set{&a, &b, &c}));
    EXPECT_EQ(s.size(), 3u);
}

TEST(Data_set, exclusive_add_table)
{
    int deleted = 0;
    Counted_data a(&deleted), b(&deleted), c(&deleted);
    struct Case
    {
        const char* name;
        Data_set start, other, expected;
    };
    const Case cases[] = {
        {"toggle_overlap", {&a, &b}, {&b, &c}, {&a, &c}},
        {"empty_other", {&a}, {}, {&a}},
        {"into_empty", {}, {&a, &c}, {&a, &c}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Data_set s = k.start;
        s.exclusive_add(k.other);
        EXPECT_EQ(s, k.expected);
    }
}

TEST(Data_set, exclusive_add_with_itself_empties)
{
    int deleted = 0;
    Counted_data a(&deleted), b(&deleted);
    Data_set s{&a, &b};
    // The argument is the set being changed. Each element is in both operands and so toggles out,
    // even though the input shrinks during the call.
    s.exclusive_add(s);
    EXPECT_TRUE(s.empty());
}

TEST(Data_set, never_owns)
{
    int deleted = 0;
    {
        Counted_data a(&deleted);
        Data_set s{&a};
        s.clear();
    }
    EXPECT_EQ(deleted, 1); // only a's own scope end
}

TEST(Data_set_copy, clear_and_destruction_delete_elements)
{
    int deleted = 0;
    {
        Data_set_copy s;
        s.insert(new Counted_data(&deleted));
        s.insert(new Counted_data(&deleted));
        s.insert(nullptr); // skipped
        s.clear();
        EXPECT_EQ(deleted, 2);
        EXPECT_TRUE(s.empty());
        // Stays in the set until the scope ends, so the destructor takes the count from 2 to 3.
        s.insert(new Counted_data(&deleted));
    }
    EXPECT_EQ(deleted, 3);
}
