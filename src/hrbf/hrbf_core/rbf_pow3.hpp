#ifndef QV_HRBF_HRBF_CORE_RBF_POW3_HPP
#define QV_HRBF_HRBF_CORE_RBF_POW3_HPP

/// The radial kernel phi(r) = r^3 and its first two derivatives, for r >= 0. Stateless.
template <typename _Scalar> struct Rbf_pow3
{
    static inline _Scalar f(const _Scalar& r) { return r * r * r; }
    static inline _Scalar df(const _Scalar& r) { return _Scalar(3) * r * r; }
    static inline _Scalar ddf(const _Scalar& r) { return _Scalar(6) * r; }
};

#endif // QV_HRBF_HRBF_CORE_RBF_POW3_HPP
