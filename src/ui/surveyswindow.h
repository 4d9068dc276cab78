#pragma once

#include <QWidget>
#include <functional>

class Archive;
class Operator;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class SurveyListModel;
class TeamSyncBar;

// The "Surveys" window: every survey of the archive, newest first, found by
// client, site or tube as the engineer types; the header of the one selected;
// its export files or a CSV file written again, deleted, or made the baseline
// of its tube. Sorting and filtering happen in the archive's query; the
// window shows the entries it reads.
class SurveysWindow : public QWidget
{
    Q_OBJECT
public:
    SurveysWindow(Archive &archive, Operator &op, QWidget *parent = nullptr);
    ~SurveysWindow() override;

    // Where "Export files…" and "Export CSV…" write; empty is Cancel. File
    // dialogs unless replaced (the tests do).
    std::function<QString()> chooseFolder;
    std::function<QString(const QString &suggestedName)> chooseCsvFile;
    // Where "Export CSV…" starts: the download folder, when one is set.
    void setStartFolder(const QString &folder) { m_startFolder = folder; }

    // The list again, from the archive (after a download, say).
    void refresh();
    qint64 selectedId() const;
    bool selectId(qint64 id);

signals:
    // "Show survey": the survey view opens it.
    void showSurveyRequested(qint64 id);

protected:
    void connectNotify(const QMetaMethod &signal) override;

private:
    void showSelected();
    void updateButtons();
    void exportFiles();
    void exportCsv();
    void deleteSelected();
    void setBaseline();
    void openTube();
    void say(const QString &text);

    Archive &m_archive;
    Operator &m_op;
    QLineEdit *m_filter = nullptr;
    QTableView *m_grid = nullptr;
    SurveyListModel *m_model = nullptr;
    QPlainTextEdit *m_header = nullptr;
    QLabel *m_status = nullptr;
    QPushButton *m_exportFiles = nullptr;
    QPushButton *m_exportCsv = nullptr;
    QPushButton *m_delete = nullptr;
    QPushButton *m_baseline = nullptr;
    QPushButton *m_show = nullptr;
    QPushButton *m_tube = nullptr;
    class TubeStateColumn *m_states = nullptr;
    QString m_startFolder;
    TeamSyncBar *m_team = nullptr; // "Team archive…", "Sync with team archive"
public:
    TeamSyncBar *teamSyncBar() const { return m_team; }
};
