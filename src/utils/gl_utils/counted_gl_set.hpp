#pragma once

// The owner of a set of OpenGL objects that several users share, such as the programs every
// viewport draws with: the first user builds the set, the last one deletes it, and all of them
// see the same one. The process-wide names of such a set (the g_ program pointers) are handles
// that the set points into itself while it exists and sets back to null when it goes; they own
// nothing.
//
//     Counted_gl_set<Programs>& h = Counted_gl_set<Programs>::process_wide();
//     h.acquire();  // builds Programs for the first user
//     ...
//     h.release();  // the last user deletes them
//
// or, for a user that lives as an object: a Counted_gl_set<Programs>::User member.
//
// Set is built by its default constructor and deleted by its destructor, with a context of the
// sharing group current.

#include <memory>
#include <utility>

template <class Set> class Counted_gl_set
{
public:
    class User;

    Counted_gl_set() = default;

    Counted_gl_set(const Counted_gl_set&) = delete;
    Counted_gl_set& operator=(const Counted_gl_set&) = delete;

    /// The holder of Set for the whole process. It is never destroyed: a set still held when
    /// the process ends is left to go with it, since the context its objects belong to may be
    /// gone by then (and a live pointer keeps it reachable for the leak check).
    static Counted_gl_set& process_wide()
    {
        static Counted_gl_set* const holder = new Counted_gl_set();
        return *holder;
    }

    /// One user more. Builds the set when there is none; true when this call built it.
    bool acquire()
    {
        ++_users;
        if (_set) return false;
        _set = std::make_unique<Set>();
        return true;
    }

    /// One user less: the last one deletes the set; true when this call deleted it. Without a
    /// user it does nothing, so that an unmatched release cannot take the set from the users
    /// that come after it.
    bool release()
    {
        if (_users == 0) return false;
        if (--_users > 0 || !_set) return false;
        _set.reset();
        return true;
    }

    /// Deletes the set there is, then builds a new one; the users stay. The old set is gone
    /// before the new one is built, so that the handles it withdraws are the new set's to give.
    void rebuild()
    {
        _set.reset();
        _set = std::make_unique<Set>();
    }

    /// Deletes the set there is; the users stay, and the next acquire() builds it again.
    void discard() { _set.reset(); }

    /// The set, or null.
    Set* get() const { return _set.get(); }

    /// Number of users; the reference stays valid as long as the holder, for a published count.
    const int& users() const { return _users; }

private:
    std::unique_ptr<Set> _set;
    int _users = 0;
};

/// One use of a holder's set for the lifetime of an object: acquired when built from the
/// holder, released when destroyed. It cannot be copied; a move hands the use over, and the
/// moved-from User holds nothing.
template <class Set> class Counted_gl_set<Set>::User
{
public:
    /// Holds nothing.
    User() = default;

    explicit User(Counted_gl_set& holder) : _holder(&holder) { holder.acquire(); }

    ~User()
    {
        if (_holder) _holder->release();
    }

    User(const User&) = delete;
    User& operator=(const User&) = delete;

    User(User&& other) noexcept : _holder(std::exchange(other._holder, nullptr)) {}

    /// Releases the use held so far, then takes other's.
    User& operator=(User&& other) noexcept
    {
        if (this != &other) {
            if (_holder) _holder->release();
            _holder = std::exchange(other._holder, nullptr);
        }
        return *this;
    }

    /// True while this object holds a use.
    bool holds() const { return _holder != nullptr; }

    /// The set, or null (also when holding nothing).
    Set* get() const { return _holder ? _holder->get() : nullptr; }

private:
    Counted_gl_set* _holder = nullptr;
};
