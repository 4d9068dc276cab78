/*
 * Gathers the helpers shared by the Tube window's pages: a state's colour, filling a survey
 * chooser, reading the typed depths, the box they are typed in, and a survey's legend name.
 */
#include "tubepage.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>

#include <cmath>

QColor tubeStateColor(TubeState::Level level)
{
    switch (level) {
    case TubeState::Alarm:
        return QColor(200, 0, 0);
    case TubeState::Alert:
        return QColor(215, 130, 0);
    case TubeState::Normal:
        break;
    }
    // Normal falls through to green.
    return QColor(0, 120, 40);
}

void fillTubeSurveyChooser(QComboBox *chooser, const TubeHistory &h, bool withoutBaseline)
{
    // Blocked so that clearing and refilling do not emit currentIndexChanged, which the pages
    // connect to changed().
    const QSignalBlocker quiet(chooser);
    // The id is read before clear() drops it.
    const qint64 chosen = chooser->currentData().toLongLong();
    chooser->clear();
    for (const TubeSurveyResult &r : h.surveys) {
        if (r.excluded || (withoutBaseline && r.baseline))
            continue;
        chooser->addItem(QStringLiteral("%1  (survey %2)").arg(tubeWhenText(r)).arg(r.id), r.id);
    }
    const int at = chooser->findData(chosen);
    // An id no longer listed falls back to the last item; an empty chooser gets -1, with no
    // selection.
    chooser->setCurrentIndex(at >= 0 ? at : chooser->count() - 1);
}

std::optional<QList<double>> tubeDepthsTyped(const QString &text, const TubeHistory &h, QString *why)
{
    QList<double> depths;
    // Only spaces separate depths; repeated spaces make no empty entry.
    for (const QString &t : text.split(u' ', Qt::SkipEmptyParts)) {
        bool ok = false;
        const double d = t.toDouble(&ok);
        if (!ok || d < 0) {
            *why = QStringLiteral("\"%1\" is not a depth in metres").arg(t);
            return std::nullopt;
        }
        // A depth no survey was read at would draw nothing: the nearest is named.
        double nearest = -1;
        // Searches every survey's depths, excluded ones included.
        for (const TubeSurveyResult &r : h.surveys)
            for (const TubeDepth &at : r.depths)
                if (nearest < 0 || std::abs(at.depth - d) < std::abs(nearest - d))
                    nearest = at.depth;
        // Within 0.05 m is accepted: 2.04 passes when 2.0 was read, 2.2 does not. With no depths
        // read at all, nearest stays -1 and any depth passes.
        if (nearest >= 0 && std::abs(nearest - d) >= 0.05) {
            *why = QStringLiteral("no survey was read at %1 m: the nearest depth measured is %2 m")
                       .arg(t)
                       .arg(nearest, 0, 'f', 1);
            return std::nullopt;
        }
        depths << d;
    }
    return depths;
}

QLineEdit *tubeDepthsBox(QWidget *page, const QString &objectName)
{
    auto *box = new QLineEdit(page);
    box->setObjectName(objectName);
    box->setToolTip(QStringLiteral("Depths in metres, separated by blanks; empty: the depth of largest "
                                   "movement and the top"));
    return box;
}

QString tubeLegendName(const TubeSurveyResult &r, const TubeHistory &h)
{
    // With no real or valid time, the full text is used.
    if (r.timeNotReal || !r.when.isValid())
        return tubeWhenText(r);
    // Another survey, not excluded, on the same date makes the time part of the name.
    for (const TubeSurveyResult &other : h.surveys)
        if (other.id != r.id && !other.excluded && other.when.date() == r.when.date())
            return tubeWhenText(r);
    return r.when.date().toString(QStringLiteral("dd/MM/yy"));
}
