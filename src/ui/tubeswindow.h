#pragma once

#include <QWidget>
#include <functional>
#include <optional>

class Archive;
class Operator;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSortFilterProxyModel;
class QTableView;
class QThread;
class TubeOverviewModel;

// The "Tubes" window: every tube of the archive at a glance, one row each
// (state first, coloured), found by client, site or tube as the Surveys
// window finds surveys; sorted by any column, the sort kept between runs.
// A double click opens the tube's "Tube" window. "Publish…" writes the
// tubes listed as a web site, with a progress bar; "Alerts…" sets this
// computer's state-change command.
class TubesWindow : public QWidget
{
    Q_OBJECT
public:
    TubesWindow(Archive &archive, Operator *op, QWidget *parent = nullptr);
    ~TubesWindow() override;

    // Where "Publish…" writes, and the command "Alerts…" keeps (nothing:
    // Cancel). Dialogs unless replaced (the tests do).
    std::function<QString()> choosePublishFolder;
    std::function<std::optional<QString>(const QString &current)> askAlertCommand;

    // The rows again from the archive (after a download, an import, a sync).
    void refresh();
    int rowCount() const;
    // The tube shown in row `row` of the grid, as it is sorted now.
    QString tubeAt(int row) const;
    QTableView *grid() const { return m_grid; }
    bool publishing() const { return m_thread != nullptr; }

signals:
    // A publish ended: its message (as the status line shows it).
    void published(bool ok, const QString &message);

private:
    void openTube(const QModelIndex &index);
    void publish();
    void editAlerts();
    void keepSort();
    void say(const QString &text);

    Archive &m_archive;
    Operator *m_op;
    QLineEdit *m_filter = nullptr;
    QTableView *m_grid = nullptr;
    TubeOverviewModel *m_model = nullptr;
    QSortFilterProxyModel *m_sorted = nullptr;
    QPushButton *m_publish = nullptr;
    QPushButton *m_alerts = nullptr;
    QProgressBar *m_progress = nullptr;
    QLabel *m_status = nullptr;
    QThread *m_thread = nullptr;
};
