/*
 * Fits the per-axis error model of tubefit.h by least squares. fitRow turns one depth into a row
 * of column values, and fitAxis chooses the columns. Bias comes first when asked, then
 * sensitivity, rotation and depth in that order, each kept only if it varies and the unit-scaled
 * columns stay within separableCondition (measured by conditionOf through the Jacobi eigenvalues).
 * solve does modified Gram-Schmidt to get the coefficients and (X'X)^-1, and the residual sum of
 * squares turns that into standard errors. contribution, rmsOf and significantTerms then read the
 * fitted AxisFit.
 */
#include "tubefit.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

using Matrix = std::vector<std::vector<double>>;

// The eigenvalues of a small symmetric matrix by Jacobi rotations.
std::vector<double> eigenvalues(Matrix m)
{
    const size_t n = m.size();
    // Sweeps stop once the off-diagonal sum of squares falls below 1e-30, or after 60 sweeps; the
    // diagonal is then read as the eigenvalues.
    for (int sweep = 0; sweep < 60; ++sweep) {
        double off = 0;
        for (size_t i = 0; i < n; ++i)
            for (size_t j = i + 1; j < n; ++j)
                off += m[i][j] * m[i][j];
        if (off < 1e-30)
            break;
        for (size_t p = 0; p < n; ++p)
            for (size_t q = p + 1; q < n; ++q) {
                // A pair that is already zero needs no rotation, and skipping it keeps the
                // division for theta away from zero.
                if (std::abs(m[p][q]) < 1e-300)
                    continue;
                // t is the tangent of the rotation that zeroes m[p][q], taken as the smaller root
                // so the angle stays within 45°. Example: [[1,0.5],[0.5,1]] gives theta 0, t 1 and
                // c = s = 0.7071, which leaves 0.5 and 1.5 on the diagonal.
                const double theta = (m[q][q] - m[p][p]) / (2 * m[p][q]);
                const double t = (theta >= 0 ? 1 : -1) / (std::abs(theta) + std::sqrt(theta * theta + 1));
                const double c = 1 / std::sqrt(t * t + 1), s = t * c;
                // The columns are rotated first, then the rows, so m becomes J'mJ and stays
                // symmetric.
                for (size_t k = 0; k < n; ++k) {
                    const double kp = m[k][p], kq = m[k][q];
                    m[k][p] = c * kp - s * kq;
                    m[k][q] = s * kp + c * kq;
                }
                for (size_t k = 0; k < n; ++k) {
                    const double pk = m[p][k], qk = m[q][k];
                    m[p][k] = c * pk - s * qk;
                    m[q][k] = s * pk + c * qk;
                }
            }
    }
    // The eigenvalues come back unsorted, in diagonal order.
    std::vector<double> e(n);
    for (size_t i = 0; i < n; ++i)
        e[i] = m[i][i];
    return e;
}

// The columns `cols` of `rows`, each scaled to unit length.
struct Scaled
{
    // Row i of column cols[j]. A column of zeros keeps norm 0 and stays all zeros instead of being
    // divided by zero.
    std::vector<std::vector<double>> column; // column[j][i]
    std::vector<double> norm;
};

Scaled scaled(const QList<FitRow> &rows, const std::vector<int> &cols)
{
    Scaled s;
    for (int c : cols) {
        std::vector<double> v(size_t(rows.size()));
        double sum = 0;
        for (qsizetype i = 0; i < rows.size(); ++i) {
            v[size_t(i)] = rows[i].x[c];
            sum += v[size_t(i)] * v[size_t(i)];
        }
        const double norm = std::sqrt(sum);
        for (double &x : v)
            x = norm > 0 ? x / norm : 0;
        s.column.push_back(std::move(v));
        s.norm.push_back(norm);
    }
    return s;
}

// The condition number of X is the square root of the largest over the smallest eigenvalue of X'X.
// Example: two unit columns with correlation 0.6 give eigenvalues 1.6 and 0.4, so the result is
// sqrt(4) = 2.
double conditionOf(const QList<FitRow> &rows, const std::vector<int> &cols)
{
    const Scaled s = scaled(rows, cols);
    const size_t p = cols.size();
    Matrix g(p, std::vector<double>(p));
    for (size_t i = 0; i < p; ++i)
        for (size_t j = 0; j < p; ++j)
            for (size_t k = 0; k < s.column[i].size(); ++k)
                g[i][j] += s.column[i][k] * s.column[j][k];
    const auto e = eigenvalues(g);
    const double high = *std::max_element(e.begin(), e.end());
    const double low = *std::min_element(e.begin(), e.end());
    // A zero or negative eigenvalue means the columns are dependent, at least numerically, so the
    // condition is taken as infinite.
    if (low <= 0)
        return INFINITY;
    return std::sqrt(high / low);
}

// A column is constant, and so cannot be told apart from bias, unless its spread exceeds 1e-9 of
// its largest magnitude. Example: every x equal to 5 gives a spread of 0, so the result is false.
bool varies(const QList<FitRow> &rows, int c)
{
    double low = INFINITY, high = -INFINITY, size = 0;
    for (const FitRow &r : rows) {
        low = std::min(low, r.x[c]);
        high = std::max(high, r.x[c]);
        size = std::max(size, std::abs(r.x[c]));
    }
    return high - low > 1e-9 * std::max(size, 1e-300) && high - low > 0;
}

// Least squares by modified Gram-Schmidt on the scaled columns: the
// coefficients and their covariance (before the residual variance).
struct Solved
{
    std::vector<double> beta;
    Matrix covariance; // (X'X)^-1
};

Solved solve(const QList<FitRow> &rows, const std::vector<int> &cols)
{
    const Scaled s = scaled(rows, cols);
    const size_t p = cols.size(), n = size_t(rows.size());
    std::vector<std::vector<double>> q = s.column;
    Matrix r(p, std::vector<double>(p));
    // Modified Gram-Schmidt: each earlier q[i] is removed from the already-reduced q[j], which
    // holds its orthogonality better than the classical form. The division relies on fitAxis's
    // condition check to keep the norm above zero.
    for (size_t j = 0; j < p; ++j) {
        for (size_t i = 0; i < j; ++i) {
            double dot = 0;
            for (size_t k = 0; k < n; ++k)
                dot += q[i][k] * q[j][k];
            r[i][j] = dot;
            for (size_t k = 0; k < n; ++k)
                q[j][k] -= dot * q[i][k];
        }
        double norm = 0;
        for (size_t k = 0; k < n; ++k)
            norm += q[j][k] * q[j][k];
        norm = std::sqrt(norm);
        r[j][j] = norm;
        for (size_t k = 0; k < n; ++k)
            q[j][k] /= norm;
    }
    // Q'd, then back substitution.
    std::vector<double> qd(p);
    for (size_t j = 0; j < p; ++j)
        for (size_t k = 0; k < n; ++k)
            qd[j] += q[j][k] * rows[qsizetype(k)].d;
    // R^-1, upper triangular.
    Matrix inv(p, std::vector<double>(p));
    // Inverts R one column at a time, working upward from the diagonal.
    for (size_t j = 0; j < p; ++j) {
        inv[j][j] = 1 / r[j][j];
        for (size_t i = j; i-- > 0;) {
            double sum = 0;
            for (size_t k = i + 1; k <= j; ++k)
                sum += r[i][k] * inv[k][j];
            inv[i][j] = -sum / r[i][i];
        }
    }
    Solved out;
    out.beta.assign(p, 0);
    out.covariance.assign(p, std::vector<double>(p));
    for (size_t i = 0; i < p; ++i) {
        for (size_t j = i; j < p; ++j)
            out.beta[i] += inv[i][j] * qd[j];
        // The columns were divided by their norms, so the coefficients of the scaled columns are
        // divided by the same norm to return to the model's units.
        out.beta[i] /= s.norm[i];
    }
    for (size_t i = 0; i < p; ++i)
        for (size_t j = 0; j < p; ++j) {
            double sum = 0;
            // (X'X)^-1 = R^-1 R^-T. The upper-triangular inverse makes the terms below max(i, j)
            // zero, and the division by both norms undoes the column scaling.
            for (size_t k = std::max(i, j); k < p; ++k)
                sum += inv[i][k] * inv[j][k];
            out.covariance[i][j] = sum / (s.norm[i] * s.norm[j]);
        }
    return out;
}

// The term's value in its own unit from the model's coefficient, and the
// factor from the coefficient's standard error to the value's.
double valueOf(ErrorTerm t, double c, double *seFactor)
{
    switch (t) {
    case ErrorTerm::Bias:
        *seFactor = 1;
        return c;
    case ErrorTerm::Sensitivity:
        *seFactor = 100;
        return 100 * c;
    // The coefficient is sin(rotation), so the standard error scales by the derivative of asin in
    // degrees. Example: c = 0.5 gives 30° and a factor of 57.30/0.866 ≈ 66.2. The 1e-12 floor
    // keeps the factor finite at ±1.
    case ErrorTerm::Rotation: {
        const double s = std::clamp(c, -1.0, 1.0);
        *seFactor = 180 / std::numbers::pi / std::sqrt(std::max(1e-12, 1 - s * s));
        return std::asin(s) * 180 / std::numbers::pi;
    }
    case ErrorTerm::Depth:
        *seFactor = 1000;
        return 1000 * c;
    }
    *seFactor = 1;
    return c;
}

} // namespace

FitRow fitRow(int axis, double depth, double d, double a, double b, double g)
{
    FitRow r;
    r.depth = depth;
    r.d = d;
    r.x[int(ErrorTerm::Bias)] = 1;
    // On A the axis's own column is a and the cross column is b; on B the own column is b and the
    // cross column is −a, as in the model.
    r.x[int(ErrorTerm::Sensitivity)] = axis == 0 ? a : b;
    r.x[int(ErrorTerm::Rotation)] = axis == 0 ? b : -a;
    r.x[int(ErrorTerm::Depth)] = g;
    return r;
}

double AxisFit::contribution(const FitRow &row) const
{
    double sum = 0;
    // A term that is not separable adds nothing, so its coefficient of 0 never reaches d.
    for (int t = 0; t < errorTermCount; ++t)
        if (term[t].separable)
            sum += term[t].coefficient * row.x[t];
    return sum;
}

AxisFit fitAxis(const QList<FitRow> &rows, unsigned terms)
{
    AxisFit fit;
    fit.depths = int(rows.size());
    // depths records the row count even when the fit returns with nothing fitted.
    for (int t = 0; t < errorTermCount; ++t)
        fit.term[t].asked = terms & termBit(ErrorTerm(t));
    if (rows.isEmpty())
        return fit;
    std::vector<int> cols;
    if (fit.term[int(ErrorTerm::Bias)].asked)
        cols.push_back(int(ErrorTerm::Bias));
    // Terms join in the fixed order, so when two terms are collinear the later one is the one
    // dropped. A term that would need more columns than rows is refused. Example: with 2 rows,
    // bias and sensitivity fit, and rotation would make 3 columns.
    for (int t = 1; t < errorTermCount; ++t) {
        if (!fit.term[t].asked || !varies(rows, t))
            continue;
        std::vector<int> tried = cols;
        tried.push_back(t);
        if (tried.size() > size_t(rows.size()) || conditionOf(rows, tried) > separableCondition)
            continue;
        cols = tried;
    }
    // Nothing fitted: no term was asked, or none varied or stayed separable.
    if (cols.empty())
        return fit;
    Solved s;
    if (cols == std::vector<int>{int(ErrorTerm::Bias)}) {
        // Bias alone: the mean, summed as it always was.
        double sum = 0;
        for (const FitRow &r : rows)
            sum += r.d;
        s.beta = {sum / double(rows.size())};
        // For the mean, (X'X)^-1 is 1/n, so the standard error works out as sqrt(rss/(n−1)/n).
        s.covariance = {{1 / double(rows.size())}};
    } else {
        s = solve(rows, cols);
    }
    double rss = 0;
    for (const FitRow &r : rows) {
        double e = r.d;
        for (size_t j = 0; j < cols.size(); ++j)
            e -= s.beta[j] * r.x[cols[j]];
        rss += e * e;
    }
    // The degrees of freedom left after the fit. With none spare, se stays empty and the term is
    // never significant.
    const qsizetype spare = rows.size() - qsizetype(cols.size());
    for (size_t j = 0; j < cols.size(); ++j) {
        FittedTerm &f = fit.term[cols[j]];
        f.separable = true;
        f.coefficient = s.beta[j];
        double factor = 1;
        f.value = valueOf(ErrorTerm(cols[j]), s.beta[j], &factor);
        if (spare > 0) {
            f.se = std::sqrt(std::max(0.0, rss / double(spare) * s.covariance[j][j])) * factor;
            // Example: 0.9 % with se 0.2 is significant, because 0.9 > 0.6.
            f.significant = std::abs(*f.value) > 3 * *f.se;
        }
    }
    return fit;
}

double rmsOf(const QList<FitRow> &rows, const AxisFit *fit)
{
    // With no rows the RMS is 0. Otherwise, example: d of 3 and 4 with no fit gives sqrt(12.5) ≈
    // 3.54.
    if (rows.isEmpty())
        return 0;
    double sum = 0;
    for (const FitRow &r : rows) {
        const double e = r.d - (fit ? fit->contribution(r) : 0);
        sum += e * e;
    }
    return std::sqrt(sum / double(rows.size()));
}

unsigned significantTerms(const AxisFit &fit)
{
    unsigned bits = 0;
    for (int t = 0; t < errorTermCount; ++t)
        if (fit.term[t].significant)
            bits |= termBit(ErrorTerm(t));
    return bits;
}
