#pragma once

// Scoped overrides of what an object's draw() reads besides the OpenGL state: the outline and id
// passes draw objects with other settings for the length of one draw() call, and the settings must
// come back on every way out of the caller.

#include "scene_tree/obj.hpp"

/// Sets Obj::_use_shader for the scope and puts the former value back at its end.
class Use_shader_guard
{
public:
    explicit Use_shader_guard(bool use_shader) : _saved(Obj::_use_shader)
    {
        Obj::_use_shader = use_shader;
    }
    ~Use_shader_guard() { Obj::_use_shader = _saved; }

    Use_shader_guard(const Use_shader_guard&) = delete;
    Use_shader_guard& operator=(const Use_shader_guard&) = delete;

private:
    bool _saved;
};

/// Sets one object's flag word for the scope and puts the former word back at its end.
class Obj_flags_guard
{
public:
    Obj_flags_guard(Obj* obj, int flags) : _obj(obj), _saved(obj->_flags) { obj->_flags = flags; }
    ~Obj_flags_guard() { _obj->_flags = _saved; }

    Obj_flags_guard(const Obj_flags_guard&) = delete;
    Obj_flags_guard& operator=(const Obj_flags_guard&) = delete;

private:
    Obj* _obj;
    int _saved;
};
