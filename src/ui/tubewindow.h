#pragma once

#include "archive/archive.h"
#include "archive/tubesettingsstore.h"
#include "survey/tube.h"

#include <QHash>
#include <QSet>
#include <QWidget>

class Archive;
class Operator;
class QLabel;
class QLineEdit;
class QListWidget;
class QTabWidget;
class TubeCorrectionsPage;
class TubePage;
class TubeSettingsBox;
class TubeSurveyTable;

// The "Tube" window: one tube over time, a frame around its parts. The tabs
// (one TubePage each): the cumulative profiles of its surveys (A and B, the
// resultant), the incremental profile of one survey, the time history at
// chosen depths, the checksums with the pairs reduction, the casing's own
// deviation, the plan of the movement and the corrections of one survey.
// Beside them the list of surveys shown and the tube's settings, edited in
// place and kept in the archive (TubeSettingsBox); under them the table of
// surveys with their states (TubeSurveyTable). Every result is drawn again
// at once after a change.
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
    // The terms corrected for survey `id` (what the Corrections tab's boxes
    // do); false after the message when they cannot be stored.
    bool setCorrection(qint64 id, const CorrectionRequest &terms);
    // The depths of the time history and the plan (default: the largest
    // movement and the top).
    QList<double> timeDepths() const { return m_timeDepths; }

private:
    void chooseBaseline(qint64 id);
    void depthsTyped(const QString &text);
    void recompute();
    void showHistory();
    void showDepths();
    void showState();
    void fillList();
    void redraw();
    void drawPage();
    bool store(const QList<TubeSettingsStore::TubeWrite> &writes);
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
    QList<TubePage *> m_pages; // in the tabs' order
    QList<QLineEdit *> m_depthBoxes;
    TubeCorrectionsPage *m_corrections = nullptr;
    QListWidget *m_list = nullptr;
    TubeSurveyTable *m_table = nullptr;
    TubeSettingsBox *m_settingsBox = nullptr;
    bool m_filling = false;
    QSet<int> m_drawn; // the tab pages drawn since the last change
};

// Opens the "Tube" window on the tube of archived survey `id`; nothing after
// a message when the survey is not there.
TubeWindow *openTubeWindow(Archive &archive, qint64 id, Operator *op, QWidget *parent);
