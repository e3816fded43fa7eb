#pragma once

#include "hrbf/hrbf_core/float_pack.hpp"
#include "hrbf/hrbf_core/rbf_pow3.hpp"

#include <Eigen/Core>
#include <Eigen/LU>

#include <cassert>
#include <cmath>
#include <iostream>
#include <type_traits>
#include <vector>

/// Hermite RBF interpolant of oriented points:
///   f(x) = sum_i alpha_i * phi(|x - c_i|) + beta_i . grad phi(|x - c_i|)
/// with f(p_i) = 0 and grad f(p_i) = n_i at every fitted point. No polynomial term, no smoothing.
///
/// eval() and grad() only read the fit (the three members, and the same data laid out for
/// vector units): they may run on many threads at once, as long as no hermite_fit() overlaps
/// them.
template <typename _Scalar, int _Dim, typename Rbf> class HRBF_fit
{
    // Evaluation runs on packs of single-precision floats, the one precision the system uses.
    static_assert(std::is_same<_Scalar, float>::value, "HRBF_fit evaluates in float");

public:
    enum { Dim = _Dim };

    typedef _Scalar Scalar;
    typedef Eigen::Matrix<_Scalar, _Dim, 1> Vector;
    typedef Eigen::Matrix<_Scalar, _Dim, Eigen::Dynamic> MatrixDX;
    typedef Eigen::Matrix<_Scalar, Eigen::Dynamic, 1> VectorX;
    typedef Eigen::Matrix<_Scalar, Eigen::Dynamic, Eigen::Dynamic> MatrixX;

    HRBF_fit() {}

    /// Number of nodes of the current fit.
    int nb_nodes() const { return int(_node_centers.cols()); }

    /// Replaces the fit by the interpolant of points and normals. Normals are used as given (not
    /// normalised): their length is the gradient's length at the point.
    ///
    /// A singular system (one point alone, coincident points, non-finite input) has no finite
    /// solution: the fit is then left empty (eval 0, grad 0, no node) and a warning is printed,
    /// so that no non-finite coefficient is ever stored.
    void hermite_fit(const std::vector<Vector>& points, const std::vector<Vector>& normals)
    {
        assert(points.size() == normals.size());
        const int n = int(points.size());
        const int blk = Dim + 1;

        _node_centers.resize(Dim, n);
        _alphas.resize(n);
        _betas.resize(Dim, n);
        for (int j = 0; j < n; ++j)
            _node_centers.col(j) = points[j];

        // Interleaved per node: variable blk*j is alpha_j, the next Dim are beta_j; equation blk*i
        // is f(p_i) = 0, the next Dim are grad f(p_i) = n_i. The value-gradient coupling changes
        // sign between blocks (i, j) and (j, i): the matrix is not symmetric, every block is
        // filled.
        MatrixX a(blk * n, blk * n);
        VectorX b(blk * n);
        for (int i = 0; i < n; ++i) {
            b(blk * i) = _Scalar(0);
            b.template segment<Dim>(blk * i + 1) = normals[i];
            for (int j = 0; j < n; ++j) {
                const Vector d = points[i] - _node_centers.col(j);
                const _Scalar l = d.norm();
                auto block = a.template block<blk, blk>(blk * i, blk * j);
                if (l == _Scalar(0)) {
                    block.setZero();
                    continue;
                }
                const _Scalar g = Rbf::df(l) / l;
                const _Scalar h = (Rbf::ddf(l) - g) / (l * l);
                block(0, 0) = Rbf::f(l);
                for (int r = 0; r < Dim; ++r) {
                    block(0, 1 + r) = g * d(r);
                    block(1 + r, 0) = g * d(r);
                    for (int c = 0; c < Dim; ++c)
                        block(1 + r, 1 + c) = h * d(r) * d(c) + (r == c ? g : _Scalar(0));
                }
            }
        }

        VectorX x;
        if (n > 0) {
            // Factorised in place: a second 4N x 4N copy would cost as much as the assembly.
            Eigen::PartialPivLU<Eigen::Ref<MatrixX>> lu(a);
            x = lu.solve(b);
        }

        if (!x.allFinite()) {
            std::cerr << "WARNING: HRBF fit of " << n
                      << " samples is singular (a lone sample or samples at the same position); "
                         "the implicit surface is left empty."
                      << std::endl;
            clear();
            return;
        }
        for (int i = 0; i < n; ++i) {
            _alphas(i) = x(blk * i);
            _betas.col(i) = x.template segment<Dim>(blk * i + 1);
        }
        pack();
    }

    /// f(x). Nodes within 1e-5 of x contribute nothing (for r^3 their terms vanish there anyway).
    inline _Scalar eval(const Vector& x) const
    {
        Pack sum(_Scalar(0));
        for_each_block(x, [&](const _Scalar*, const Pack*, const Pack& l2, const Pack& l,
                              const Pack& alpha, const Pack& beta_d, const Pack& cut_off) {
            sum += where_greater(l, cut_off, Rbf::value_term(l, l2, alpha, beta_d));
        });
        return sum.sum();
    }

    /// The analytic gradient of f at x, with the same cut-off as eval().
    inline Vector grad(const Vector& x) const
    {
        Pack g[Dim];
        for (int k = 0; k < Dim; ++k)
            g[k] = Pack(_Scalar(0));
        for_each_block(x, [&](const _Scalar* blk, const Pack* d, const Pack&, const Pack& l,
                              const Pack& alpha, const Pack& beta_d, const Pack& cut_off) {
            // Per node: g(l) (alpha d + beta) + h(l) (beta . d) d, the kernel's Hessian applied
            // to beta plus alpha times its gradient. Lanes within the cut-off (where h divides
            // by zero) are dropped whole.
            const Pack gl = where_greater(l, cut_off, Rbf::df_over_r(l));
            const Pack hl = where_greater(l, cut_off, Rbf::ddf_over_r2(l) * beta_d);
            for (int k = 0; k < Dim; ++k)
                g[k] += gl * (alpha * d[k] + Pack::load(blk + (Dim + 1 + k) * W)) + hl * d[k];
        });
        Vector out;
        for (int k = 0; k < Dim; ++k)
            out(k) = g[k].sum();
        return out;
    }

    /// Column i: centre c_i of node i (the fitted points, in their given order).
    MatrixDX _node_centers;
    /// alpha_i, the scalar coefficient of node i.
    VectorX _alphas;
    /// Column i: beta_i, the vector coefficient of node i.
    MatrixDX _betas;

private:
    typedef Float_pack Pack;
    enum { W = Pack::WIDTH };
    /// Floats per block of W nodes: W of each centre coordinate, W alphas, W of each beta
    /// coordinate.
    enum { k_block = (2 * Dim + 1) * W };
    static constexpr _Scalar k_cut_off = _Scalar(1e-5);

    /// The three members again, in blocks of W nodes that eval() and grad() stream a block at a
    /// time. The last block is padded with nodes of zero coefficients, which add exactly 0 to
    /// any finite point. Rebuilt by every fit.
    std::vector<_Scalar> _packed;

    /// Calls fn(block, d, l2, l, alpha, beta_d, cut_off) for every block of W nodes, with
    /// d = x - c (Dim packs), l2 = |d|^2, l = |d| and beta . d, lane by lane.
    template <class F> inline void for_each_block(const Vector& x, F&& fn) const
    {
        assert(packed_in_step());
        Pack xs[Dim];
        for (int k = 0; k < Dim; ++k)
            xs[k] = Pack(x(k));
        const Pack cut_off(k_cut_off);
        const _Scalar* const end = _packed.data() + _packed.size();
        for (const _Scalar* blk = _packed.data(); blk != end; blk += k_block) {
            // The sums start from their first term: adding to 0 would cost an operation each.
            Pack d[Dim];
            d[0] = xs[0] - Pack::load(blk);
            Pack l2 = d[0] * d[0];
            Pack beta_d = Pack::load(blk + (Dim + 1) * W) * d[0];
            for (int k = 1; k < Dim; ++k) {
                d[k] = xs[k] - Pack::load(blk + k * W);
                l2 += d[k] * d[k];
                beta_d += Pack::load(blk + (Dim + 1 + k) * W) * d[k];
            }
            fn(blk, d, l2, sqrt(l2), Pack::load(blk + Dim * W), beta_d, cut_off);
        }
    }

    bool packed_in_step() const
    {
        const Eigen::Index n = _node_centers.cols();
        return _alphas.size() == n && _betas.cols() == n &&
               Eigen::Index(_packed.size()) == (n + W - 1) / W * k_block;
    }

    void pack()
    {
        const int n = nb_nodes();
        _packed.assign(size_t((n + W - 1) / W) * k_block, _Scalar(0));
        for (int i = 0; i < n; ++i) {
            _Scalar* blk = _packed.data() + size_t(i / W) * k_block + i % W;
            for (int k = 0; k < Dim; ++k) {
                blk[k * W] = _node_centers(k, i);
                blk[(Dim + 1 + k) * W] = _betas(k, i);
            }
            blk[Dim * W] = _alphas(i);
        }
    }

    void clear()
    {
        _node_centers.resize(Dim, 0);
        _alphas.resize(0);
        _betas.resize(Dim, 0);
        _packed.clear();
    }
};
