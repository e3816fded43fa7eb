#pragma once

// A scene object for tests: no OpenGL of its own, counts its deletions and draws through an
// optional callback (which may draw with OpenGL in GL tests).

#include "scene_tree/obj.hpp"

#include <functional>

class Test_obj : public Obj
{
public:
    explicit Test_obj(EObj::Obj_t kind = EObj::MESH, int* deletions = nullptr)
        : _kind(kind), _deletions(deletions)
    {
    }
    ~Test_obj() override
    {
        if (_deletions) ++*_deletions;
    }
    Data* clone() const override { return nullptr; }
    void draw() override
    {
        ++_draws;
        if (_on_draw) _on_draw(*this);
    }
    EObj::Obj_t type_object() const override { return _kind; }

    EObj::Obj_t _kind;
    int* _deletions;
    int _draws = 0;
    std::function<void(Test_obj&)> _on_draw;
};
