#pragma once

#include "plotpainter.h"
#include "survey/compare.h"
#include "survey/quality.h"

#include <QString>
#include <optional>

class QPainter;

// The one-page report of a survey: a title block with the header, the
// download time and the check's verdict; the plot of S1 and S2 against depth
// with the flags marked; and, with a baseline, the cumulative change.
// Painted with QtGui only, so the command line makes it without a display.
struct ReportInput
{
    Survey survey;
    QList<QualityFlag> flags;
    std::optional<Comparison> comparison;
    QString baselineText; // what the baseline is ("Block 02, 13/05/24"), shown with the comparison
};

// The input for a survey on its own: its flags worked out.
ReportInput reportInput(const Survey &survey);

// Paints the page into `page` (any device: a PDF page, an image).
void paintReport(QPainter &painter, const QRectF &page, const ReportInput &input);

// Writes the report as a one-page A4 PDF. The file appears only when it is
// complete; an earlier file of that name stays until then. False with the
// reason in *error.
bool writeReportPdf(const QString &path, const ReportInput &input, QString *error);

// The plot of the given channels (0..7) against depth, the flags marked.
DepthPlot surveyDepthPlot(const Survey &survey, const QList<QualityFlag> &flags, const QList<int> &channels);
// The cumulative change of S1 and S2, in millimetres with a probe constant,
// otherwise in reading units.
DepthPlot comparisonDepthPlot(const Comparison &comparison);
// Where a flag is drawn: at its reading, or, for one about a whole line, at
// S1 of the nearest line read (0 when there is none); nowhere for the
// header, a survey cut short or one without readings.
std::optional<QPointF> flagPlace(const Survey &survey, const QualityFlag &flag);
