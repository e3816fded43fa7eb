#pragma once

#include "scene_tree/picker.hpp"

/// One user action's calls to a picker, from construction to destruction: the picker sees them
/// as one change (Picker::begin_changes / end_changes). A null picker is allowed and does nothing.
class Picker_changes
{
public:
    explicit Picker_changes(Picker* picker) : _picker(picker)
    {
        if (_picker) _picker->begin_changes();
    }
    ~Picker_changes()
    {
        if (_picker) _picker->end_changes();
    }
    Picker_changes(const Picker_changes&) = delete;
    Picker_changes& operator=(const Picker_changes&) = delete;

private:
    Picker* _picker;
};
