#pragma once

// For the owners of OpenGL names: each name has one owner, so an owner can be moved but not
// copied.

#include <type_traits>

template <class T>
constexpr bool is_move_only_v =
    !std::is_copy_constructible<T>::value && !std::is_copy_assignable<T>::value &&
    std::is_move_constructible<T>::value && std::is_move_assignable<T>::value;
