/*
 * Checks that a bone's length is the mean distance from it to its sons, and that inconsistent son
 * lists stop the process.
 */
#include "parsers/abs_skeleton.hpp"

#include <gtest/gtest.h>

namespace {

Loader::Abs_bone bone_at(float x, float y, float z)
{
    Loader::Abs_bone b;
    // An impossible length, so a bone without sons must really have its 0 written.
    b._length = -1.f;
    b._frame = Transfo::translate(x, y, z);
    return b;
}

} // namespace

TEST(Abs_skeleton, bone_length_is_the_mean_distance_to_the_sons)
{
    Loader::Abs_skeleton s;
    s._bones = {bone_at(0, 0, 0), bone_at(1, 0, 0), bone_at(0, 3, 0), bone_at(0, 3, 2)};
    s._sons = {{1, 2}, {}, {3}, {}};
    Loader::compute_bone_lengths(s);
    // The sons lie at distances 1 and 3, so the mean is (1 + 3) / 2 = 2.
    EXPECT_FLOAT_EQ(s._bones[0]._length, 2.f);
    EXPECT_FLOAT_EQ(s._bones[1]._length, 0.f);
    EXPECT_FLOAT_EQ(s._bones[2]._length, 2.f);
    EXPECT_FLOAT_EQ(s._bones[3]._length, 0.f);
}

TEST(Abs_skeleton, empty_skeleton_is_fine)
{
    Loader::Abs_skeleton s;
    Loader::compute_bone_lengths(s);
    EXPECT_TRUE(s._bones.empty());
}

TEST(Abs_skeleton_death, son_index_outside_the_bones_stops)
{
    Loader::Abs_skeleton s;
    s._bones = {bone_at(0, 0, 0)};
    s._sons = {{1}};
    EXPECT_DEATH(Loader::compute_bone_lengths(s), "s >= 0 && s < nb_bones");
    s._sons = {{-1}};
    EXPECT_DEATH(Loader::compute_bone_lengths(s), "s >= 0 && s < nb_bones");
    // One bone with no son list at all: the sizes differ.
    s._sons = {};
    EXPECT_DEATH(Loader::compute_bone_lengths(s), "_sons.size\\(\\) == skel._bones.size\\(\\)");
}
