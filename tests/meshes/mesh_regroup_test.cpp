/*
 * Checks how runs of faces with one material are classified and reordered. Opacity is the mean of
 * three factors and decides whether a material is translucent; translucent runs then go behind the
 * opaque ones, while a separate step sorts the face arrays themselves by material. A run is
 * written as {first face, number of faces, material}. Both reorderings are stable, and a list of
 * runs that does not cover the faces exactly once is refused.
 */
#include "meshes/mesh_regroup.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using Mesh_regroup::Mat_grp;

namespace {

// Joins the material indices without a separator, so it is unambiguous only for indices below 10,
// which the cases here keep to.
std::string order(const std::vector<Mat_grp>& grps)
{
    std::string s;
    for (const Mat_grp& g : grps)
        s += std::to_string(g.mat_idx);
    return s;
}

} // namespace

TEST(Mesh_regroup, translucency_threshold_in_single_precision)
{
    struct Case
    {
        float tf[3];
        bool translucent;
    };
    // The cut lies between a mean of 0.999, still translucent, and (1 + 1 + 0.998) / 3, about
    // 0.9993, which is opaque. A NAN factor makes the mean NaN, and the expected answer is then
    // opaque.
    const Case cases[] = {
        {{1.f, 1.f, 1.f}, false},    {{0.999f, 0.999f, 0.999f}, true}, {{0.5f, 0.5f, 0.5f}, true},
        {{1.f, 1.f, 0.997f}, true}, // mean 0.999
        {{1.f, 1.f, 0.998f}, false}, {{0.f, 0.f, 0.f}, true},          {{NAN, 1.f, 1.f}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tf[0] << " " << c.tf[1] << " " << c.tf[2]);
        EXPECT_EQ(Mesh_regroup::is_translucent(c.tf), c.translucent);
    }
    const float tf[3] = {0.2f, 0.4f, 0.9f};
    // Compared exactly, so the expected value has to add the factors in the same order and in
    // float to round alike.
    EXPECT_EQ(Mesh_regroup::opacity(tf), (0.2f + 0.4f + 0.9f) / 3.f);
}

TEST(Mesh_regroup, translucent_runs_go_last_in_their_order)
{
    struct Case
    {
        const char* runs_translucency; // per run (run i has material i): T or O
        const char* expected;          // material order after
    };
    const Case cases[] = {
        {"OTO", "021"}, {"TOT", "102"}, {"TTO", "201"}, {"OOO", "012"},
        {"TTT", "012"}, {"T", "0"},     {"", ""},       {"TOTOT", "13024"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.runs_translucency);
        std::vector<Mat_grp> grps;
        std::vector<char> translucent;
        // Stops at the terminating zero, so the empty string tests an empty list of runs.
        for (int i = 0; c.runs_translucency[i]; ++i) {
            grps.push_back({i, 1, i});
            translucent.push_back(c.runs_translucency[i] == 'T');
        }
        // The flags run parallel to the groups. For "TOTOT" the opaque runs 1 and 3 come first,
        // then 0, 2 and 4, each set in its old order.
        Mesh_regroup::regroup_translucent(grps, translucent);
        EXPECT_EQ(order(grps), c.expected);
    }
}

TEST(Mesh_regroup, faces_sorted_by_material)
{
    // Faces 0-1 material 1, face 2 material 0, faces 3-4 material 1.
    std::vector<Mat_grp> grps = {{0, 2, 1}, {2, 1, 0}, {3, 2, 1}};
    // The two arrays hold different values, so a mix-up between them would show.
    int* faces = new int[5]{10, 11, 12, 13, 14};
    int* unpacked = new int[5]{20, 21, 22, 23, 24};
    // The numbers are 2 materials, 5 faces and 1 index per face. Material 0 owns only face 2,
    // which goes to position 0; the two runs of material 1 follow at 1 and 3, in list order.
    ASSERT_TRUE(Mesh_regroup::regroup_faces_by_material(grps, 2, 5, 1, faces, unpacked));
    EXPECT_EQ(std::vector<int>(faces, faces + 5), (std::vector<int>{12, 10, 11, 13, 14}));
    EXPECT_EQ(std::vector<int>(unpacked, unpacked + 5), (std::vector<int>{22, 20, 21, 23, 24}));
    // The run list keeps its order; only the starts move.
    EXPECT_EQ(grps[0].starting_idx, 1);
    EXPECT_EQ(grps[1].starting_idx, 0);
    EXPECT_EQ(grps[2].starting_idx, 3);
    delete[] faces;
    delete[] unpacked;
}

TEST(Mesh_regroup, runs_in_material_order_keep_their_faces)
{
    // In material order, runs stay (and nothing is copied); a later run of the same material
    // listed first still moves to the front.
    const struct
    {
        std::vector<Mat_grp> grps;
        // The starts are given per run in list order. In the third case the run {2, 3, 0} is
        // listed first, so its faces 12, 13, 14 move to position 0 and the other run starts at 3.
        std::vector<int> faces, starts;
    } cases[] = {
        {{{0, 2, 0}, {2, 3, 1}}, {10, 11, 12, 13, 14}, {0, 2}},
        {{{0, 2, 0}, {2, 3, 0}}, {10, 11, 12, 13, 14}, {0, 2}},
        {{{2, 3, 0}, {0, 2, 0}}, {12, 13, 14, 10, 11}, {0, 3}},
    };
    for (const auto& c : cases) {
        std::vector<Mat_grp> grps = c.grps;
        int* faces = new int[5]{10, 11, 12, 13, 14};
        int* unpacked = new int[5]{10, 11, 12, 13, 14};
        ASSERT_TRUE(Mesh_regroup::regroup_faces_by_material(grps, 2, 5, 1, faces, unpacked));
        EXPECT_EQ(std::vector<int>(faces, faces + 5), c.faces);
        EXPECT_EQ(std::vector<int>(unpacked, unpacked + 5), c.faces);
        EXPECT_EQ(grps[0].starting_idx, c.starts[0]);
        EXPECT_EQ(grps[1].starting_idx, c.starts[1]);
        delete[] faces;
        delete[] unpacked;
    }
}

TEST(Mesh_regroup, bad_runs_are_refused_before_anything_is_written)
{
    // The counts of the last case add up to 2 - 1 + 2 = 3, the number of faces, so a check of the
    // total alone would let it through.
    const std::vector<std::vector<Mat_grp>> bad = {
        {{0, 2, 0}},                       // leaves face 2 uncovered
        {{0, 3, 0}, {2, 1, 0}},            // overlap
        {{0, 4, 0}},                       // past the end
        {{-1, 4, 0}},                      // negative start
        {{0, 3, 5}},                       // unknown material
        {{0, 2, 0}, {2, -1, 0}, {1, 2, 0}} // negative count
    };
    for (size_t i = 0; i < bad.size(); ++i) {
        SCOPED_TRACE(i);
        std::vector<Mat_grp> grps = bad[i];
        // Nine entries are 3 faces of 3 indices.
        int* faces = new int[9]{0, 1, 2, 3, 4, 5, 6, 7, 8};
        int* unpacked = new int[9]{0, 1, 2, 3, 4, 5, 6, 7, 8};
        int* const before = faces;
        EXPECT_FALSE(Mesh_regroup::regroup_faces_by_material(grps, 1, 3, 3, faces, unpacked));
        // A refusal must leave the caller with the same array, so the pointer itself is compared.
        EXPECT_EQ(faces, before);
        EXPECT_EQ(grps[0].starting_idx, bad[i][0].starting_idx);
        delete[] faces;
        delete[] unpacked;
    }
}
