#pragma once

#include "archive/archive.h"
#include "survey/tube.h"

#include <QHash>
#include <QSet>
#include <QWidget>

class Archive;
class DepthChart;
class Operator;
class QChartView;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QTabWidget;
class QTableWidget;

// The "Tube" window: one tube over time. The cumulative displacement
// profiles of its surveys (A, B, resultant), light for the oldest to dark for
// the newest; the incremental profile of one survey; the time history at
// chosen depths; the checksums with the pairs reduction; the table of
// surveys with their states; and the tube's settings, edited in place and
// kept in the archive, every result drawn again at once.
class TubeWindow : public QWidget
{
    Q_OBJECT
public:
    // The tube's surveys are read once; `op` (when given) hears what cannot
    // be stored, as the window's status line does.
    TubeWindow(Archive &archive, const TubeKey &tube, Operator *op, QWidget *parent = nullptr);

    const TubeHistory &history() const { return m_history; }
    // The surveys whose curves are shown, by id.
    QList<qint64> shownSurveys() const;
    void showLast(int count); // "Last 5"; count < 0: "All"
    // One setting as typed into its box (what editing the box does); false
    // after the message when it does not read or cannot be stored.
    bool applySetting(const QString &key, const QString &value);
    bool setExcluded(qint64 id, bool excluded);
    // The depths of the time history (default: the largest movement and the top).
    QList<double> timeDepths() const { return m_timeDepths; }

private:
    QWidget *buildSettings();
    void recompute();
    void showHistory();
    void redraw();
    void drawPage();
    void drawProfile(int which);
    void drawIncremental();
    void drawChecksums();
    void fillTable();
    void fillSettings();
    void drawTimeHistory();
    bool store(const QList<Archive::TubeWrite> &writes);
    void say(const QString &text, bool bad = false);

    Archive &m_archive;
    TubeKey m_tube;
    Operator *m_op;
    QList<TubeSurvey> m_surveys;
    TubeSettings m_settings;
    TubeHistory m_history;
    QHash<qint64, bool> m_shown; // the list's check boxes
    QList<double> m_timeDepths;
    bool m_timeDepthsChosen = false;

    QLabel *m_state = nullptr;
    QLabel *m_status = nullptr;
    QTabWidget *m_tabs = nullptr;
    DepthChart *m_profile[3] = {};
    DepthChart *m_incremental = nullptr;
    DepthChart *m_checksums = nullptr;
    QComboBox *m_incrementalSurvey = nullptr;
    QChartView *m_time = nullptr;
    QLineEdit *m_timeDepthsBox = nullptr;
    QListWidget *m_list = nullptr;
    QTableWidget *m_table = nullptr;
    QHash<QString, QLineEdit *> m_boxes;
    QHash<QString, QLabel *> m_units; // the unit beside each box
    QComboBox *m_reduction = nullptr;
    QComboBox *m_fixedEnd = nullptr;
    QComboBox *m_baseline = nullptr;
    bool m_filling = false;
    QSet<int> m_drawn; // the tab pages drawn since the last change
};

// Opens the "Tube" window on the tube of archived survey `id`; nothing after
// a message when the survey is not there.
TubeWindow *openTubeWindow(Archive &archive, qint64 id, Operator *op, QWidget *parent);
