#pragma once

#include "tubesettings.h"

#include <QList>
#include <QString>
#include <optional>

// The model of a survey's systematic errors, per axis, fitted by ordinary
// least squares over the depths of the stable range:
//
//   A: d = bias + (sensitivity/100)·a + sin(rotation)·b + (depth/1000)·g
//   B: d = bias + (sensitivity/100)·b − sin(rotation)·a + (depth/1000)·g
//
// d: the survey's incremental displacement (its incremental deviation minus
// the baseline's) at a depth; a, b: the baseline's incremental deviation on
// A and on B there; g: the gradient over depth (growing downward) of the
// baseline's incremental deviation on the axis, per metre. Units: d, a, b and
// bias in mm per reading interval (reading units without K), sensitivity in
// %, rotation in degrees (clockwise seen from above), depth in mm (positive
// when the survey's readings were taken deeper than the baseline's).

// One depth of the fit: the displacement and the four columns' values on
// one axis (1, the axis's own deviation, ± the other's, the gradient).
struct FitRow
{
    double depth = 0;
    double d = 0;
    double x[errorTermCount] = {1, 0, 0, 0};
};

// The row of `axis` (0 A, 1 B) from the displacement and the baseline's a,
// b and g at a depth.
FitRow fitRow(int axis, double depth, double d, double a, double b, double g);

struct FittedTerm
{
    bool asked = false;     // part of the fit
    bool separable = false; // asked and told apart from the others
    std::optional<double> value; // in the term's unit; nothing when not separable
    std::optional<double> se;    // its standard error; nothing without spare depths
    bool significant = false;    // |value| > 3 se
    double coefficient = 0;      // the model's own coefficient (sin(rotation), sensitivity/100, ...)
};

struct AxisFit
{
    FittedTerm term[errorTermCount];
    int depths = 0;
    // The fitted terms at a row: what is taken off d there.
    double contribution(const FitRow &row) const;
};

// The least depths a fit of more than the bias needs.
inline constexpr int fitDepthsNeeded = 8;
// A term whose column, scaled to unit length, brings the condition number
// of the fitted columns above this is not separable.
inline constexpr double separableCondition = 1e6;

// Fits the `terms` asked (termBit()s, bias among them or not: without it the
// fit goes through 0) to `rows`. Bias comes first; then each of sensitivity,
// rotation and depth in turn joins when its column varies and keeps the
// condition number of the columns within separableCondition; otherwise it
// is "not separable". Without any row nothing is fitted.
AxisFit fitAxis(const QList<FitRow> &rows, unsigned terms);

// The root mean square of d over `rows`, less `fit`'s contribution when given.
double rmsOf(const QList<FitRow> &rows, const AxisFit *fit = nullptr);

// The terms of `fit` found significant (termBit()s), bias included.
unsigned significantTerms(const AxisFit &fit);
