#ifndef QV_HRBF_HRBF_CORE_HRBF_CORE_HPP
#define QV_HRBF_HRBF_CORE_HRBF_CORE_HPP

#include "hrbf/hrbf_core/rbf_pow3.hpp"

#include <Eigen/Core>
#include <Eigen/LU>

#include <cassert>
#include <cmath>
#include <iostream>
#include <vector>

/// Hermite RBF interpolant of oriented points:
///   f(x) = sum_i alpha_i * phi(|x - c_i|) + beta_i . grad phi(|x - c_i|)
/// with f(p_i) = 0 and grad f(p_i) = n_i at every fitted point. No polynomial term, no smoothing.
///
/// eval() and grad() only read the three members: they may run on many threads at once, as long
/// as no hermite_fit() overlaps them.
template <typename _Scalar, int _Dim, typename Rbf> class HRBF_fit
{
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
    }

    /// f(x). Nodes within 1e-5 of x contribute nothing (for r^3 their terms vanish there anyway).
    inline _Scalar eval(const Vector& x) const
    {
        // Raw column data: Eigen's checked accessors would add an index test per node in every
        // build, since assertions stay on. One test per call instead.
        assert(_alphas.size() == _node_centers.cols() && _betas.cols() == _node_centers.cols());
        const _Scalar* centers = _node_centers.data();
        const _Scalar* alphas = _alphas.data();
        const _Scalar* betas = _betas.data();
        _Scalar sum = _Scalar(0);
        const int n = nb_nodes();
        for (int i = 0; i < n; ++i) {
            const Vector d = x - Eigen::Map<const Vector>(centers + Dim * i);
            const _Scalar l = d.norm();
            if (l > _Scalar(1e-5))
                sum += alphas[i] * Rbf::f(l) +
                       Eigen::Map<const Vector>(betas + Dim * i).dot(d) * (Rbf::df(l) / l);
        }
        return sum;
    }

    /// The analytic gradient of f at x, with the same cut-off as eval().
    inline Vector grad(const Vector& x) const
    {
        assert(_alphas.size() == _node_centers.cols() && _betas.cols() == _node_centers.cols());
        const _Scalar* centers = _node_centers.data();
        const _Scalar* alphas = _alphas.data();
        const _Scalar* betas = _betas.data();
        Vector g = Vector::Zero();
        const int n = nb_nodes();
        for (int i = 0; i < n; ++i) {
            const Vector d = x - Eigen::Map<const Vector>(centers + Dim * i);
            const _Scalar l = d.norm();
            if (l > _Scalar(1e-5)) {
                const _Scalar df = Rbf::df(l), ddf = Rbf::ddf(l);
                const Vector beta = Eigen::Map<const Vector>(betas + Dim * i);
                g += alphas[i] * df * d / l;
                g += beta * (df / l);
                g += (ddf * d / l - df * d / (l * l)) * (beta.dot(d) / l);
            }
        }
        return g;
    }

    /// Column i: centre c_i of node i (the fitted points, in their given order).
    MatrixDX _node_centers;
    /// alpha_i, the scalar coefficient of node i.
    VectorX _alphas;
    /// Column i: beta_i, the vector coefficient of node i.
    MatrixDX _betas;

private:
    void clear()
    {
        _node_centers.resize(Dim, 0);
        _alphas.resize(0);
        _betas.resize(Dim, 0);
    }
};

#endif // QV_HRBF_HRBF_CORE_HRBF_CORE_HPP
