#pragma once

#include "scene_tree/obj.hpp"

/// The object kind of a scene tree's root: draws nothing.
class Obj_dummy : public Obj
{
public:
    Data* clone() const override { return nullptr; }
    void draw() override {}
    EObj::Obj_t type_object() const override { return EObj::DUMMY; }
};
