#pragma once

#include "scene_tree/data.hpp"

#include <set>

/// Ordered set of selectable elements (by address) that owns them: clearing or destroying it
/// deletes every element. Not copyable, since two owners would delete the same elements.
class Data_set_copy : public std::set<Data*>
{
public:
    Data_set_copy() = default;
    ~Data_set_copy() { clear(); }

    Data_set_copy(const Data_set_copy&) = delete;
    Data_set_copy& operator=(const Data_set_copy&) = delete;

    /// Deletes every element in address order (null ones skipped), then empties the set.
    void clear()
    {
        for (Data* d : *this)
            delete d;
        std::set<Data*>::clear();
    }
};
