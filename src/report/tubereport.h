#pragma once

#include "plotpainter.h"
#include "survey/tube.h"

#include <QString>

class QPainter;

// The tube report: a title block with the tube, its settings and the bias
// corrections, the newest survey's state, the A and B cumulative profiles
// of every survey, the time history at the depth of largest movement and at
// the top, and the table of surveys. Two pages at most; painted with QtGui
// only, so the command line makes it without a display.

// The colour of survey `index` of `count` (oldest first): light to dark.
QColor tubeCurveColor(qsizetype index, qsizetype count);

// The cumulative displacement of axis 0 (A) or 1 (B) of every survey that is
// not excluded, one series each, named by date.
DepthPlot tubeProfilePlot(const TubeHistory &history, int axis);

// The pages of the report (1 or 2) and one of them painted into `page`.
int tubeReportPages(const TubeHistory &history);
void paintTubeReportPage(QPainter &painter, const QRectF &page, const TubeHistory &history, const Survey &any,
                         int pageIndex);

// Writes the report as an A4 PDF that appears only when complete. False
// with the reason in *error.
bool writeTubeReportPdf(const QString &path, const TubeHistory &history, const Survey &any, QString *error);
