#include "utils/gl_utils/counted_gl_set.hpp"

#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace {

struct Fake_set;

/// What the fake sets did, in order, and the handle the live one publishes.
std::vector<std::string> g_log;
Fake_set* g_handle = nullptr;

/// Stands for a set of GL objects: numbered in build order, it publishes itself while it lives.
struct Fake_set
{
    Fake_set() : _number(++built())
    {
        g_log.push_back("build " + std::to_string(_number));
        g_handle = this;
    }
    ~Fake_set()
    {
        g_log.push_back("delete " + std::to_string(_number));
        g_handle = nullptr;
    }
    static int& built()
    {
        static int n = 0;
        return n;
    }
    int _number;
};

typedef Counted_gl_set<Fake_set> Holder;

class Counted_gl_set_test : public testing::Test
{
protected:
    void SetUp() override
    {
        g_log.clear();
        g_handle = nullptr;
        Fake_set::built() = 0;
    }
    Holder holder;
};

TEST_F(Counted_gl_set_test, the_first_user_builds_and_the_last_deletes)
{
    EXPECT_EQ(holder.get(), nullptr);
    EXPECT_TRUE(holder.acquire());
    Fake_set* set = holder.get();
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(g_handle, set);

    // Nested users share the one set.
    EXPECT_FALSE(holder.acquire());
    EXPECT_FALSE(holder.acquire());
    EXPECT_EQ(holder.users(), 3);
    EXPECT_EQ(holder.get(), set);
    EXPECT_FALSE(holder.release());
    EXPECT_FALSE(holder.release());
    EXPECT_EQ(holder.get(), set);
    EXPECT_EQ(g_log, std::vector<std::string>{"build 1"});

    EXPECT_TRUE(holder.release());
    EXPECT_EQ(holder.users(), 0);
    EXPECT_EQ(holder.get(), nullptr);
    EXPECT_EQ(g_handle, nullptr);

    // The next first user builds a new set.
    EXPECT_TRUE(holder.acquire());
    EXPECT_EQ(holder.get()->_number, 2);
    EXPECT_EQ(g_log, (std::vector<std::string>{"build 1", "delete 1", "build 2"}));
}

TEST_F(Counted_gl_set_test, an_unmatched_release_changes_nothing)
{
    EXPECT_FALSE(holder.release());
    EXPECT_EQ(holder.users(), 0);
    holder.acquire();
    holder.acquire();
    holder.release();
    holder.release();
    EXPECT_FALSE(holder.release());
    EXPECT_EQ(holder.users(), 0);

    // Not counted below zero: a pair of users after it builds and deletes as usual.
    holder.acquire();
    Fake_set* set = holder.get();
    holder.acquire();
    holder.release();
    EXPECT_EQ(holder.get(), set);
    EXPECT_TRUE(holder.release());
    EXPECT_EQ(g_log, (std::vector<std::string>{"build 1", "delete 1", "build 2", "delete 2"}));
}

TEST_F(Counted_gl_set_test, a_published_count_follows_the_users)
{
    const int& count = holder.users();
    holder.acquire();
    holder.acquire();
    EXPECT_EQ(count, 2);
    holder.release();
    EXPECT_EQ(count, 1);
}

TEST_F(Counted_gl_set_test, rebuild_deletes_the_old_set_first_and_keeps_the_users)
{
    holder.acquire();
    holder.rebuild();
    // The old set withdrew its handle before the new one published its own.
    EXPECT_EQ(g_handle, holder.get());
    EXPECT_EQ(holder.get()->_number, 2);
    EXPECT_EQ(holder.users(), 1);
    EXPECT_EQ(g_log, (std::vector<std::string>{"build 1", "delete 1", "build 2"}));
    EXPECT_TRUE(holder.release());
    EXPECT_EQ(holder.get(), nullptr);

    // Without users it builds a set that the next first user finds.
    holder.rebuild();
    EXPECT_FALSE(holder.acquire());
    EXPECT_EQ(holder.get()->_number, 3);
    EXPECT_TRUE(holder.release());
}

TEST_F(Counted_gl_set_test, discard_deletes_the_set_and_the_next_user_builds_again)
{
    holder.acquire();
    holder.discard();
    EXPECT_EQ(holder.get(), nullptr);
    EXPECT_EQ(g_handle, nullptr);
    EXPECT_EQ(holder.users(), 1);

    EXPECT_TRUE(holder.acquire());
    EXPECT_EQ(holder.get()->_number, 2);
    holder.release();
    EXPECT_TRUE(holder.release());
    holder.discard(); // nothing left to delete
    EXPECT_EQ(g_log, (std::vector<std::string>{"build 1", "delete 1", "build 2", "delete 2"}));
}

TEST_F(Counted_gl_set_test, a_user_object_holds_its_use_for_its_lifetime)
{
    {
        Holder::User a(holder);
        EXPECT_TRUE(a.holds());
        EXPECT_EQ(a.get(), holder.get());
        {
            Holder::User b(holder);
            EXPECT_EQ(holder.users(), 2);
        }
        EXPECT_EQ(holder.users(), 1);
        EXPECT_NE(holder.get(), nullptr);
    }
    EXPECT_EQ(holder.users(), 0);
    EXPECT_EQ(holder.get(), nullptr);

    const Holder::User none;
    EXPECT_FALSE(none.holds());
    EXPECT_EQ(none.get(), nullptr);
    EXPECT_EQ(holder.users(), 0);
}

TEST_F(Counted_gl_set_test, a_moved_user_holds_its_use_once)
{
    static_assert(!std::is_copy_constructible<Holder::User>::value, "");
    static_assert(!std::is_copy_assignable<Holder::User>::value, "");
    static_assert(std::is_nothrow_move_constructible<Holder::User>::value, "");
    static_assert(std::is_nothrow_move_assignable<Holder::User>::value, "");
    {
        Holder::User a(holder);
        Holder::User b(std::move(a));
        EXPECT_FALSE(a.holds());
        EXPECT_TRUE(b.holds());
        EXPECT_EQ(holder.users(), 1);
        {
            Holder::User gone(std::move(b));
        }
        // The use went with the object it was moved into; the moved-from ones release nothing.
        EXPECT_EQ(holder.users(), 0);
        EXPECT_EQ(holder.get(), nullptr);
    }
    EXPECT_EQ(holder.users(), 0);
    EXPECT_EQ(g_log, (std::vector<std::string>{"build 1", "delete 1"}));
}

TEST_F(Counted_gl_set_test, a_move_assignment_releases_the_use_it_replaces)
{
    Holder other;
    Holder::User a(holder);
    Holder::User b(other);
    a = std::move(b);
    EXPECT_EQ(holder.users(), 0);
    EXPECT_EQ(holder.get(), nullptr);
    EXPECT_EQ(other.users(), 1);
    EXPECT_EQ(a.get(), other.get());
    EXPECT_FALSE(b.holds());

    // Onto itself it keeps its use.
    Holder::User& same = a;
    a = std::move(same);
    EXPECT_EQ(other.users(), 1);

    // Emptied by a User that holds nothing.
    a = Holder::User();
    EXPECT_EQ(other.users(), 0);
    EXPECT_EQ(other.get(), nullptr);
}

TEST(Counted_gl_set, the_process_wide_holder_is_one_per_set_type)
{
    struct Other_set
    {
    };
    EXPECT_EQ(&Holder::process_wide(), &Holder::process_wide());
    EXPECT_NE(static_cast<void*>(&Holder::process_wide()),
              static_cast<void*>(&Counted_gl_set<Other_set>::process_wide()));
}

} // namespace
