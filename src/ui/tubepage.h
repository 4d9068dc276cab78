#pragma once

#include "survey/tube.h"

#include <QColor>
#include <QList>
#include <QObject>

#include <optional>

class QComboBox;
class QWidget;

// What every page of the "Tube" window draws from: the history, the tube's
// surveys, the surveys whose curves are shown and the depths chosen for the
// time history and the plan.
struct TubeView
{
    const TubeHistory &history;
    const QList<TubeSurvey> &surveys;
    const QList<qint64> &shown;  // oldest first
    const QList<double> &depths; // metres
};

// One page of the Tube window's tabs: its widget (the tab's page) and how it
// is drawn. A page draws only when it is in view (the window asks).
class TubePage : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    virtual QWidget *widget() const = 0;
    virtual QString caption() const = 0;
    virtual void draw(const TubeView &view) = 0;
    // Whether the page has anything to show with these settings (the
    // checksums need pairs).
    virtual bool usable(const TubeSettings &) const { return true; }

signals:
    // A chooser of the page's own changed: the page wants drawing again.
    void changed();
};

// The least height of a page's chart: lower, its labels would crowd (a
// small screen scrolls the window's content instead).
inline constexpr int tubeChartHeight = 280;

// The colour of a state: green, orange, red.
QColor tubeStateColor(TubeState::Level level);
// The levels' dashed colours.
inline QColor tubeAlertColor() { return QColor(215, 130, 0); }
inline QColor tubeAlarmColor() { return QColor(200, 0, 0); }

// A survey's name in a legend: its date ("01/03/24"), with the time too
// ("01/03/24 10:45") when another survey not excluded has the same date or
// its time is not real.
QString tubeLegendName(const TubeSurveyResult &r, const TubeHistory &history);

// Fills a survey chooser with the surveys not excluded ("13/05/24 10:45
// (survey 7)"), the baseline too unless `withoutBaseline`, keeping the
// survey chosen before; else the newest. The chooser's data is the id.
void fillTubeSurveyChooser(QComboBox *chooser, const TubeHistory &history, bool withoutBaseline = false);

// The depths typed for the time history and the plan ("5.0 12.5", metres,
// separated by blanks); nothing with the reason when one is not a depth or
// no survey was read there ("no survey was read at 2.2 m: the nearest depth
// measured is 2.0 m"). Empty text: an empty list.
std::optional<QList<double>> tubeDepthsTyped(const QString &text, const TubeHistory &history, QString *why);
// The box those depths are typed in, on the time history's and the plan's page.
class QLineEdit;
QLineEdit *tubeDepthsBox(QWidget *page, const QString &objectName);
