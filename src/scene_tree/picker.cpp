#include "scene_tree/picker.hpp"

void Picker::remove_fun(const Data_set& set, void (*f)(Data*))
{
    // Iterate a copy: set may be _selected itself, and f may delete the elements.
    const Data_set elements = set;
    for (Data* d : elements) {
        if (d == _active) set_active(nullptr);
        // A deleted element must not stay behind in the selection as a dangling pointer.
        _selected.erase(d);
        f(d);
    }
}

void Picker::set_selected_fun(const Data_set& set, bool state, void (*f)(Data*, bool))
{
    const Data_set elements = set;
    for (Data* d : elements) {
        f(d, state);
        if (state) {
            _selected.insert(d);
        } else {
            if (d == _active) set_active(nullptr);
            _selected.erase(d);
        }
    }
}
