#pragma once

/// The radial kernel phi(r) = r^3 and its first two derivatives, for r >= 0. Stateless.
///
/// Each function also takes a pack of distances (any type with the arithmetic of _Scalar that a
/// scalar converts to), so that evaluation can run on many nodes at once.
template <typename _Scalar> struct Rbf_pow3
{
    template <typename T> static inline T f(const T& r) { return r * r * r; }
    template <typename T> static inline T df(const T& r) { return T(_Scalar(3)) * r * r; }
    template <typename T> static inline T ddf(const T& r) { return T(_Scalar(6)) * r; }

    /// A node's term of f, alpha phi(r) + (phi'(r)/r) (beta . d), given r, r2 = r^2 and beta . d:
    /// r (alpha r^2 + 3 beta . d), two products fewer than the term as written.
    template <typename T>
    static inline T value_term(const T& r, const T& r2, const T& alpha, const T& beta_d)
    {
        return r * (alpha * r2 + T(_Scalar(3)) * beta_d);
    }

    // The Hessian of phi(|d|) is g(r) I + h(r) d d^T with g = phi'(r)/r and
    // h = (phi''(r) - g)/r^2. Their closed forms spare a division or two per node.

    /// phi'(r) / r.
    template <typename T> static inline T df_over_r(const T& r) { return T(_Scalar(3)) * r; }
    /// (phi''(r) - phi'(r)/r) / r^2.
    template <typename T> static inline T ddf_over_r2(const T& r) { return T(_Scalar(3)) / r; }
};
