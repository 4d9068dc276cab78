/*
 * Builds the Survey window for one survey: a header grid, a plot area, and tabs for the check's
 * flags, the readings table and the comparison with the tube's baseline, above a fixed button row.
 * The plot area is a stack: page 0 is the readings chart from buildPlotPane and page 1 the
 * comparison chart added by buildComparePane. savePlot renders whichever page is current. The
 * flags from checkSurvey are worked out once at construction and reused by the header, the chart,
 * the Check tab and the report. Report and plot are saved through file dialogs that suggest a
 * dated name beside the survey's files.
 */
#include "surveyview.h"
#include "screenfit.h"

#include "depthchart.h"
#include "core/filetarget.h"
#include "report/report.h"
#include "survey/headertext.h"

#include <QCheckBox>
#include <QDate>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QSaveFile>
#include <QSplitter>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Cells are right-aligned and selectable but not editable, suited to the readings table's numbers.
QTableWidgetItem *cell(const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return item;
}


} // namespace

SurveyView::SurveyView(const Survey &survey, QWidget *parent)
    : QWidget(parent), m_survey(survey), m_flags(checkSurvey(survey))
{
    setObjectName(QStringLiteral("SurveyView"));
    setWindowTitle(QStringLiteral("Survey"));
    // The window deletes itself when closed, so the pointer callers got from the opener must not
    // be used after that.
    setAttribute(Qt::WA_DeleteOnClose);

    // Everything scrolls when the screen is too small for it (a large
    // display scale), so every control can be reached.
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->addWidget(buildHeader());

    // The plot area shows the readings, or the comparison while the Compare
    // tab is chosen: either plot gets the same large place.
    auto *splitter = new QSplitter(Qt::Horizontal, this);
    // This is page 0 of the stack. buildComparePane, called while the tabs are built, adds the
    // comparison chart as page 1.
    m_plotArea = new QStackedWidget(splitter);
    m_plotArea->setObjectName(QStringLiteral("plotArea"));
    m_plotArea->addWidget(buildPlotPane());
    splitter->addWidget(m_plotArea);
    m_tabs = new QTabWidget(splitter);
    m_tabs->setObjectName(QStringLiteral("surveyTabs"));
    m_readings = new QTableWidget(m_tabs);
    m_readings->setObjectName(QStringLiteral("readingsTable"));
    m_flagList = new QListWidget(m_tabs);
    m_flagList->setObjectName(QStringLiteral("qualityList"));
    m_tabs->addTab(m_flagList, QStringLiteral("Check"));
    m_tabs->addTab(m_readings, QStringLiteral("Readings"));
    m_tabs->addTab(buildComparePane(), QStringLiteral("Compare"));
    // Switching tabs decides which chart the plot area shows.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int) { showPlotForTab(); });
    splitter->addWidget(m_tabs);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);
    layout->addWidget(splitter, 1);

    auto *buttons = new QHBoxLayout;
    auto *report = new QPushButton(QStringLiteral("Save report…"), this);
    report->setObjectName(QStringLiteral("saveReport"));
    auto *plot = new QPushButton(QStringLiteral("Save plot…"), this);
    plot->setObjectName(QStringLiteral("savePlot"));
    auto *close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("closeSurvey"));
    buttons->addWidget(report);
    buttons->addWidget(plot);
    // The layout is kept so setTubeOpener can insert a button into it later.
    m_buttons = buttons;
    // What was saved, and where.
    m_saved = new QLabel(this);
    m_saved->setObjectName(QStringLiteral("surveyStatus"));
    m_saved->setTextInteractionFlags(Qt::TextSelectableByMouse);
    buttons->addWidget(m_saved, 1);
    buttons->addStretch();
    buttons->addWidget(close);
    connect(report, &QPushButton::clicked, this, &SurveyView::askReportPath);
    connect(plot, &QPushButton::clicked, this, &SurveyView::askPlotPath);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    auto *area = new QScrollArea(this);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setWidget(content);
    outer->addWidget(area, 1);
    // The buttons stay in view below what scrolls.
    auto *buttonRow = new QWidget(this);
    buttonRow->setObjectName(QStringLiteral("surveyButtons"));
    buttonRow->setLayout(buttons);
    buttons->setContentsMargins(9, 0, 9, 6);
    outer->addWidget(buttonRow);
    closeOnEscape(this);

    // The tables are filled once, after every widget they write to exists.
    fillReadings();
    fillFlags();
    fillComparison();
    resizeWithinScreen(this, QSize(1000, 680));
}

QWidget *SurveyView::buildHeader()
{
    auto *box = new QWidget(this);
    auto *grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    const QList<HeaderItem> items = headerItems(m_survey);
    // Two rows of five: client, site, tube, readout, date / time, depth, step, guides, north.
    for (qsizetype i = 0; i < items.size(); ++i) {
        // Each item takes a caption column and a value column. For example, item 7 lands on row 1,
        // in columns 4 and 5.
        const int row = int(i / 5), col = int(i % 5) * 2;
        auto *caption = new QLabel(items[i].caption + u':', box);
        auto *value = new QLabel(items[i].value, box);
        value->setObjectName(QStringLiteral("header") + items[i].caption);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        QFont f = value->font();
        f.setBold(true);
        value->setFont(f);
        grid->addWidget(caption, row, col, Qt::AlignRight);
        grid->addWidget(value, row, col + 1);
        grid->setColumnMinimumWidth(col + 1, 110);
    }
    // Column 10 takes the spare width, keeping the ten header columns packed to the left.
    grid->setColumnStretch(10, 1);
    auto *downloaded = new QLabel(QStringLiteral("Downloaded: ") + downloadedText(m_survey), box);
    downloaded->setObjectName(QStringLiteral("downloaded"));
    // Rows 2 and 3 lie below the two header rows and span all 11 columns.
    grid->addWidget(downloaded, 2, 0, 1, 11);
    auto *verdictLabel = new QLabel(verdict(m_survey, m_flags), box);
    verdictLabel->setObjectName(QStringLiteral("verdict"));
    verdictLabel->setWordWrap(true);
    verdictLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The verdict turns red when at least one flag is a fault.
    if (faultCount(m_flags) > 0)
        verdictLabel->setStyleSheet(QStringLiteral("color: #b00000;"));
    grid->addWidget(verdictLabel, 3, 0, 1, 11);
    return box;
}

QWidget *SurveyView::buildPlotPane()
{
    auto *pane = new QWidget(this);
    auto *v = new QVBoxLayout(pane);
    v->setContentsMargins(0, 0, 0, 0);
    auto *row = new QHBoxLayout;
    const int channels = channelCount(m_survey);
    m_plot = new DepthChart(pane);
    m_plot->setObjectName(QStringLiteral("surveyPlot"));
    QList<int> all;
    for (int c = 0; c < channels; ++c)
        all << c;
    // Every channel is in the plot; the boxes below only hide or show series.
    m_plot->setPlot(surveyDepthPlot(m_survey, m_flags, all));
    for (int c = 0; c < channels; ++c) {
        auto *check = new QCheckBox(channelName(c), pane);
        check->setObjectName(QStringLiteral("show") + channelName(c));
        // Only the first two channels start visible. Box and series are set alike so they agree
        // from the start.
        check->setChecked(c < 2);
        m_plot->setSeriesVisible(c, c < 2);
        connect(check, &QCheckBox::toggled, this, [this, c](bool on) { m_plot->setSeriesVisible(c, on); });
        row->addWidget(check);
        m_channelBoxes << check;
    }
    row->addStretch();
    auto *reset = new QPushButton(QStringLiteral("Reset zoom"), pane);
    reset->setObjectName(QStringLiteral("resetZoom"));
    connect(reset, &QPushButton::clicked, m_plot, &DepthChart::resetZoom);
    row->addWidget(reset);
    v->addLayout(row);
    v->addWidget(m_plot, 1);
    m_readout = new QLabel(pane);
    m_readout->setObjectName(QStringLiteral("cursorReadout"));
    m_readout->setMinimumHeight(m_readout->fontMetrics().height());
    connect(m_plot, &DepthChart::readoutChanged, m_readout, &QLabel::setText);
    v->addWidget(m_readout);
    return pane;
}

QWidget *SurveyView::buildComparePane()
{
    m_comparePane = new QWidget(this);
    auto *v = new QVBoxLayout(m_comparePane);
    // This default note stands until a later call replaces it.
    m_compareNote = new QLabel(QStringLiteral("No baseline for this tube"), m_comparePane);
    m_compareNote->setObjectName(QStringLiteral("compareNote"));
    m_compareNote->setWordWrap(true);
    m_comparisonTable = new QTableWidget(m_comparePane);
    m_comparisonTable->setObjectName(QStringLiteral("comparisonTable"));
    v->addWidget(m_compareNote);
    v->addWidget(m_comparisonTable, 1);

    // The comparison's plot takes the plot area while this tab is chosen.
    auto *plotPane = new QWidget(this);
    auto *pv = new QVBoxLayout(plotPane);
    pv->setContentsMargins(0, 0, 0, 0);
    auto *row = new QHBoxLayout;
    row->addStretch();
    auto *reset = new QPushButton(QStringLiteral("Reset zoom"), plotPane);
    reset->setObjectName(QStringLiteral("resetComparisonZoom"));
    row->addWidget(reset);
    pv->addLayout(row);
    m_comparisonPlot = new DepthChart(plotPane);
    m_comparisonPlot->setObjectName(QStringLiteral("comparisonPlot"));
    connect(reset, &QPushButton::clicked, m_comparisonPlot, &DepthChart::resetZoom);
    pv->addWidget(m_comparisonPlot, 1);
    auto *readout = new QLabel(plotPane);
    readout->setObjectName(QStringLiteral("comparisonReadout"));
    readout->setMinimumHeight(readout->fontMetrics().height());
    connect(m_comparisonPlot, &DepthChart::readoutChanged, readout, &QLabel::setText);
    pv->addWidget(readout);
    // It is added after buildPlotPane's page, so it becomes page 1 of the plot area, the index
    // savePlot checks.
    m_plotArea->addWidget(plotPane);
    return m_comparePane;
}

void SurveyView::fillReadings()
{
    const int channels = channelCount(m_survey);
    QStringList titles{QStringLiteral("Depth (m)")};
    for (int c = 0; c < channels; ++c)
        titles << channelName(c);
    m_readings->setColumnCount(int(titles.size()));
    m_readings->setHorizontalHeaderLabels(titles);
    m_readings->setRowCount(int(m_survey.lines.size()));
    m_readings->verticalHeader()->setVisible(false);
    // Shallowest first, as the readings table on disk.
    for (qsizetype i = 0; i < m_survey.lines.size(); ++i) {
        // Row i takes line size-1-i. For example, with 3 lines, row 0 shows lines[2] and row 2
        // shows lines[0].
        const SurveyLine &l = m_survey.lines[m_survey.lines.size() - 1 - i];
        const int row = int(i);
        m_readings->setItem(row, 0, cell(QString::number(l.depth, 'f', 1)));
        for (int c = 0; c < channels; ++c)
            m_readings->setItem(row, c + 1, cell(l.missing() ? QStringLiteral("—") : QString::fromLatin1(l.reading(c).text())));
        if (l.missing())
            m_readings->item(row, 0)->setToolTip(l.missingWhy);
    }
    m_readings->resizeColumnsToContents();
}

void SurveyView::fillFlags()
{
    for (const QualityFlag &f : m_flags) {
        auto *item = new QListWidgetItem(f.text, m_flagList);
        if (f.isFault())
            item->setForeground(QColor(0xb0, 0, 0));
    }
    if (m_flags.isEmpty())
        new QListWidgetItem(QStringLiteral("no flags"), m_flagList);
}

QString SurveyView::suggestedPath(const QString &suffix) const
{
    // The file goes beside the survey's first file when it has one, otherwise in the user's
    // documents folder.
    QString folder = m_survey.files.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                                              : QFileInfo(m_survey.files.first()).absolutePath();
    // The survey's date in the name, so that the tube's reports do not
    // replace one another: "…-01-2024-05-13-report.pdf".
    const QByteArray d = m_survey.header.value(BlockHeader::Field::date).left(6);
    // Two-digit years parse into the 1900s, so dates before 1970 move forward a century. For
    // example, "130524" reads as 13 May 1924 and becomes "2024-05-13-", while "010199" stays
    // "1999-01-01-". An unreadable date leaves the name undated.
    const QDate date = QDate::fromString(QString::fromLatin1(d), QStringLiteral("ddMMyy"));
    const QString dated = date.isValid() ? date.addYears(date.year() < 1970 ? 100 : 0).toString(Qt::ISODate) + u'-'
                                         : QString();
    return QDir(folder).filePath(m_survey.stem() + dated + suffix);
}

void SurveyView::fail(const QString &text)
{
    // Every save failure is shown as a modal error box over this window.
    QMessageBox::critical(this, windowTitle(), text);
}

bool SurveyView::saveReport(const QString &path)
{
    ReportInput in;
    in.survey = m_survey;
    in.flags = m_flags;
    // The comparison and baseline text go in as they stand, so a report saved after setIsBaseline
    // carries no comparison.
    in.comparison = m_comparison;
    in.baselineText = m_baselineText;
    QString error;
    if (!writeReportPdf(path, in, &error)) {
        fail(QStringLiteral("Attention: the report %1 could not be written (%2)")
                 .arg(QDir::toNativeSeparators(path), error));
        return false;
    }
    m_saved->setText(QStringLiteral("Report saved: %1").arg(QDir::toNativeSeparators(path)));
    return true;
}

bool SurveyView::savePlot(const QString &path)
{
    // Like the report, the file appears only when complete.
    // At least 1600 pixels wide whatever the window's size: the chart is
    // drawn afresh at that scale, not blown up from the screen's pixels.
    QWidget *shown = m_plotArea->currentIndex() == 1 ? static_cast<QWidget *>(m_comparisonPlot) : m_plot;
    // std::max(1, width) keeps the division off zero. An 800-pixel chart gives scale 2 and a
    // 1600-pixel-wide image; a 2000-pixel chart gives scale 1.
    const qreal scale = std::max<qreal>(1.0, 1600.0 / std::max(1, shown->width()));
    QImage image(QSizeF(shown->size() * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    // With the device pixel ratio set, render draws at the widget's logical size into the larger
    // image.
    image.setDevicePixelRatio(scale);
    image.fill(Qt::white);
    shown->render(&image);
    // A non-empty string from refusedTarget is its reason for refusing the path, and that reason
    // goes into the message.
    if (const QString refused = refusedTarget(path); !refused.isEmpty()) {
        fail(QStringLiteral("Attention: the plot %1 could not be written (%2)")
                 .arg(QDir::toNativeSeparators(path), refused));
        return false;
    }
    QSaveFile file(path);
    // A null image, or a failed open, encode or commit, all give the same message.
    if (image.isNull() || !file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG") || !file.commit()) {
        fail(QStringLiteral("Attention: the plot %1 could not be written").arg(QDir::toNativeSeparators(path)));
        return false;
    }
    m_saved->setText(QStringLiteral("Plot saved: %1").arg(QDir::toNativeSeparators(path)));
    return true;
}

void SurveyView::askReportPath()
{
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Save report"),
                                                      suggestedPath(QStringLiteral("report.pdf")),
                                                      QStringLiteral("PDF (*.pdf)"));
    // An empty path means the dialog was cancelled.
    if (!path.isEmpty())
        saveReport(path);
}

void SurveyView::askPlotPath()
{
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Save plot"),
                                                      suggestedPath(QStringLiteral("plot.png")),
                                                      QStringLiteral("PNG image (*.png)"));
    if (!path.isEmpty())
        savePlot(path);
}

void SurveyView::setTubeOpener(const std::function<void()> &open)
{
    auto *tube = new QPushButton(QStringLiteral("Tube\u2026"), this);
    tube->setObjectName(QStringLiteral("openTubeButton"));
    tube->setToolTip(QStringLiteral("This survey's tube over time"));
    // Index 2 puts the button after Save report and Save plot and before the status label. Each
    // call adds another button.
    m_buttons->insertWidget(2, tube);
    connect(tube, &QPushButton::clicked, this, open);
}

QWidget *SurveyView::shownPlotPane() const
{
    return m_plotArea->currentWidget();
}

void SurveyView::setIsBaseline(const QString &description)
{
    // Dropping the comparison keeps it out of any report saved afterwards.
    m_comparison.reset();
    m_compareNote->setText(QStringLiteral("This survey is the baseline of its tube (%1)").arg(description));
    m_comparisonTable->hide();
    // Called so the plot area matches the current tab after the comparison is gone.
    showPlotForTab();
}
