#pragma once

#include "scene_tree/data.hpp"

#include <set>

/// Ordered set of selectable elements, by address. It never owns its elements: emptying or
/// destroying it deletes nothing.
class Data_set : public std::set<Data*>
{
public:
    using std::set<Data*>::set;
    using std::set<Data*>::insert;

    /// Union: every element of s is added once.
    void insert(const Data_set& s) { std::set<Data*>::insert(s.begin(), s.end()); }

    /// Toggle: each element of s, in its order, is removed when present and added when absent.
    void exclusive_add(const Data_set& s)
    {
        const Data_set other = s; // s may be this very set
        for (Data* d : other) {
            const auto it = find(d);
            if (it != end())
                erase(it);
            else
                std::set<Data*>::insert(d);
        }
    }
};
