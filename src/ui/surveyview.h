#pragma once

#include "survey/compare.h"
#include "survey/quality.h"

#include <QWidget>
#include <functional>
#include <optional>

class DepthChart;
class QCheckBox;
class QLabel;
class QListWidget;
class QStackedWidget;
class QTabWidget;
class QTableWidget;

// The "Survey" window: one survey's header, its readings plotted against
// depth (S1 and S2 shown, any of the eight switchable), the readings table,
// the check's flags (marked on the plot too) and, with a baseline, the
// comparison. "Save report..." writes the one-page PDF, "Save plot..." the
// plot as PNG.
class SurveyView : public QWidget
{
    Q_OBJECT
public:
    explicit SurveyView(const Survey &survey, QWidget *parent = nullptr);

    // The tube's baseline, with the probe constant when known; `description`
    // says which survey it is.
    void setBaseline(const Survey &baseline, std::optional<double> probeConstant, const QString &description);
    // The comparison as worked out elsewhere (with the tube's own numbers).
    void setComparison(const Comparison &comparison, const QString &description);
    // This survey is its tube's baseline: the Compare tab says so.
    void setIsBaseline(const QString &description);

    const Survey &survey() const { return m_survey; }
    const QList<QualityFlag> &flags() const { return m_flags; }
    const std::optional<Comparison> &comparison() const { return m_comparison; }
    DepthChart *plot() const { return m_plot; }
    DepthChart *comparisonPlot() const { return m_comparisonPlot; }
    // Which plot the plot area shows: the readings' or the comparison's.
    QWidget *shownPlotPane() const;

    // Shows "Tube..." (the survey's tube over time), which calls `open`.
    void setTubeOpener(const std::function<void()> &open);

    // The files behind the buttons; false after a message to the operator.
    bool saveReport(const QString &path);
    bool savePlot(const QString &path);

private:
    QWidget *buildHeader();
    QWidget *buildPlotPane();
    QWidget *buildComparePane();
    void fillReadings();
    void fillFlags();
    void fillComparison();
    void showPlotForTab();
    void askReportPath();
    void askPlotPath();
    QString suggestedPath(const QString &suffix) const;
    void fail(const QString &text);

    Survey m_survey;
    QList<QualityFlag> m_flags;
    std::optional<Comparison> m_comparison;
    QString m_baselineText;
    QLabel *m_saved = nullptr; // "Report saved: …"

    QStackedWidget *m_plotArea = nullptr; // the readings plot, or the comparison's
    DepthChart *m_plot = nullptr;
    class QHBoxLayout *m_buttons = nullptr;
    QList<QCheckBox *> m_channelBoxes;
    QLabel *m_readout = nullptr;
    QTabWidget *m_tabs = nullptr;
    QTableWidget *m_readings = nullptr;
    QListWidget *m_flagList = nullptr;
    QWidget *m_comparePane = nullptr;
    QLabel *m_compareNote = nullptr;
    DepthChart *m_comparisonPlot = nullptr;
    QTableWidget *m_comparisonTable = nullptr;
};
