/*
 * Turns a pairs survey's checksums into flags and notes. Each axis's checksums (S1 + S3 for A, S2
 * + S4 for B) are reduced by checksumAxis against the baseline's. A significant shift becomes one
 * flag for the whole survey, and each outlier becomes a reading-error flag. Spikes that the
 * checksum does not back up are moved from the flags into local-deformation notes.
 * tubeCheckVerdict then appends those notes to the verdict of the flags that remain.
 */
#include "tubecheck.h"

#include <algorithm>
#include <cmath>

namespace {

// The sign is always shown, and a value that rounds to zero loses its minus: -0.04 with 1 decimal
// gives "+0.0", not "-0.0".
QString signedText(double v, int decimals)
{
    QString t = QString::number(v, 'f', decimals);
    if (t.startsWith(u'-') && t.toDouble() == 0)
        t.remove(0, 1);
    return (t.startsWith(u'-') ? QString() : QStringLiteral("+")) + t;
}

// Depths from different lists are doubles, so they are compared with a tolerance rather than with
// ==.
bool sameDepth(double a, double b) { return std::abs(a - b) < 1e-6; }

} // namespace

TubeCheck tubeCheck(const Survey &survey, const QList<QualityFlag> &flags, const Survey *baseline)
{
    TubeCheck check;
    ChecksumAxis axis[2];
    for (int c = 0; c < 2; ++c)
        axis[c] = checksumAxis(checksumPoints(survey, c),
                               baseline ? checksumPoints(*baseline, c) : QList<ChecksumPoint>{});
    QList<QualityFlag> found;
    for (int c = 0; c < 2; ++c) {
        const QChar name = c ? u'B' : u'A';
        // A shift is only reported when both the survey and the baseline have checksums; with
        // either empty the comparison means nothing.
        if (baseline && axis[c].count && axis[c].baselineCount && axis[c].shiftSignificant) {
            QualityFlag f;
            f.kind = QualityFlag::ChecksumShift;
            f.depth = f.toDepth = 0;
            f.text = QStringLiteral("checksum shift %1 %2 units since the baseline").arg(name).arg(signedText(axis[c].shift, 1));
            found << f;
        }
    }
    QList<QualityFlag> errors;
    for (int c = 0; c < 2; ++c)
        for (const ChecksumPoint &p : axis[c].outliers) {
            QualityFlag f;
            f.kind = QualityFlag::ReadingError;
            f.depth = f.toDepth = p.depth;
            f.text = QStringLiteral("reading error at %1 (checksum %2 %3)")
                         .arg(depthText(p.depth), c ? QStringLiteral("B") : QStringLiteral("A"), signedText(p.value, 0));
            errors << f;
        }
    // Deepest first; the sort is stable, so at one depth an A error stays before a B error.
    std::stable_sort(errors.begin(), errors.end(),
                     [](const QualityFlag &a, const QualityFlag &b) { return a.depth > b.depth; });
    found << errors;

    auto outlierAt = [&](int c, double depth) {
        for (const ChecksumPoint &p : axis[c].outliers)
            if (sameDepth(p.depth, depth))
                return true;
        return false;
    };
    QList<double> deformed;
    for (const QualityFlag &f : flags) {
        // S1..S4: the pairs' channels; S1 and S3 are A, S2 and S4 B.
        if (f.kind == QualityFlag::Spike && f.channel >= 0 && f.channel < 4 && !outlierAt(f.channel % 2, f.depth)) {
            if (std::none_of(deformed.begin(), deformed.end(), [&](double d) { return sameDepth(d, f.depth); }))
                deformed << f.depth;
            continue;
        }
        check.flags << f;
    }
    check.flags << found;
    // Sorted by kind only, and stably, so within a kind the survey's own flags come before the
    // checksum findings, which keep their order.
    std::stable_sort(check.flags.begin(), check.flags.end(),
                     [](const QualityFlag &a, const QualityFlag &b) { return a.kind < b.kind; });
    for (double d : deformed)
        check.notes << QStringLiteral("local deformation at %1").arg(depthText(d));
    return check;
}

QString tubeCheckVerdict(const Survey &survey, const TubeCheck &check)
{
    QString line = verdict(survey, check.flags);
    for (const QString &note : check.notes)
        line += QStringLiteral("; ") + note;
    return line;
}
