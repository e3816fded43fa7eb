/*
 * Inverts row-major 4 by 4 matrices in two ways, both dividing an adjugate by a determinant. The
 * affine way inverts the 3 by 3 block and derives the translation from it, never reading the last
 * row. The general way gets all sixteen cofactors from one helper, shared by the member that
 * returns a matrix and the static one that works on plain arrays. Of these, only the array version
 * tests the determinant and reports failure.
 */
#include "utils/transfo.hpp"

Transfo Transfo::fast_invert() const
{
    // Determinant of the upper-left block, expanded along its first row; the translation plays no
    // part in it.
    const float det = m[0] * (m[5] * m[10] - m[6] * m[9]) + m[1] * (m[6] * m[8] - m[4] * m[10]) +
                      m[2] * (m[4] * m[9] - m[5] * m[8]);
    // A zero determinant makes this infinite and the result non-finite, which a caller can detect
    // with is_finite.
    const float inv_det = 1.f / det;
    // Adjugate of the 3 by 3 block (its cofactors, transposed).
    const Mat3_cu r_inv(
        (m[5] * m[10] - m[6] * m[9]) * inv_det, (m[2] * m[9] - m[1] * m[10]) * inv_det,
        (m[1] * m[6] - m[2] * m[5]) * inv_det, //
        (m[6] * m[8] - m[4] * m[10]) * inv_det, (m[0] * m[10] - m[2] * m[8]) * inv_det,
        (m[2] * m[4] - m[0] * m[6]) * inv_det, //
        (m[4] * m[9] - m[5] * m[8]) * inv_det, (m[1] * m[8] - m[0] * m[9]) * inv_det,
        (m[0] * m[5] - m[1] * m[4]) * inv_det);
    // Undoing p -> R p + t gives p -> R^-1 p - R^-1 t, hence the negated product. With a scale of
    // 2 and translation (4, 0, 0), the inverse has scale 0.5 and translation (-2, 0, 0): the point
    // (1, 0, 0) goes to (6, 0, 0) and back to (1, 0, 0).
    return Transfo(r_inv, -(r_inv * get_translation()));
}

namespace {

/// Cofactors of m into inv; returns the determinant.
float cofactors_4x4(const float* m, float* inv)
{
    // The cofactors are stored already transposed: those of m's first row fill inv[0], inv[4],
    // inv[8] and inv[12], the first column of inv. Since m is read until the last assignment, inv
    // must not overlap it.
    inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] +
             m[9] * m[7] * m[14] + m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
    inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] -
             m[8] * m[7] * m[14] - m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
    inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] +
             m[8] * m[7] * m[13] + m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
    inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] -
              m[8] * m[6] * m[13] - m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
    inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] -
             m[9] * m[3] * m[14] - m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
    inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] +
             m[8] * m[3] * m[14] + m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
    inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] -
             m[8] * m[3] * m[13] - m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
    inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] +
              m[8] * m[2] * m[13] + m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
    inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] +
             m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
    inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] -
             m[4] * m[3] * m[14] - m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
    inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] +
              m[4] * m[3] * m[13] + m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
    inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] -
              m[4] * m[2] * m[13] - m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
    inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] -
             m[5] * m[3] * m[10] - m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
    inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] +
             m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
    inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] -
              m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
    inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] +
              m[8] * m[1] * m[6] - m[8] * m[2] * m[5];

    // The first row of m times the first column of inv, so no further minors have to be computed.
    const float det = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
    return det;
}

} // namespace

Transfo Transfo::full_invert() const
{
    // Cofactor expansion; the same formula serves row- or column-major storage since
    // inverse(transpose(M)) = transpose(inverse(M)).
    float inv[16];
    // The call fills inv before the loop below reads it. For a diagonal of 2, 4, 5, 1 it returns
    // 40 and inv[0] is 20, so r.m[0] becomes 0.5.
    const float inv_det = 1.f / cofactors_4x4(m, inv);
    Transfo r;
    for (int i = 0; i < 16; ++i)
        r.m[i] = inv[i] * inv_det;
    return r;
}

bool Transfo::invert_4x4(const float* in, float* out)
{
    // Working in a local array keeps out unwritten until the determinant is known, and lets in and
    // out be the same array.
    float inv[16];
    const float det = cofactors_4x4(in, inv);
    // Compares with exactly zero: a tiny determinant still goes on to the division and gives very
    // large entries.
    if (det == 0.f) return false;
    const float inv_det = 1.f / det;
    for (int i = 0; i < 16; ++i)
        out[i] = inv[i] * inv_det;
    return true;
}
