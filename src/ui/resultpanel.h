#pragma once

#include <QObject>
#include <memory>

class MainButtons;
class QGridLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QWidget;
struct DownloadReport;
struct KeptDownload;
struct Survey;

// What a download brought, under "Ok" of "Download Data": the check's
// verdict on the survey (with the tube's state and where a replaced survey
// remains, once kept) and "Show survey". It holds that survey and its id in
// the archive until the block number changes.
class ResultPanel : public QObject
{
    Q_OBJECT
public:
    explicit ResultPanel(QObject *parent);
    ~ResultPanel() override;

    // Its widgets on the rows of `grid` from `row` on: "Show survey" beside
    // "Ok", the verdict under both taking the room left.
    void place(QGridLayout *grid, int &row, MainButtons &buttons, QWidget *parent);
    // The page it scrolls with: a result shown is brought into view.
    void setPage(QScrollArea *page) { m_page = page; }

    // A download's survey and the check's verdict; nothing when it read
    // nothing of the block.
    void show(const DownloadReport &r);
    bool hasVerdict() const;
    // The verdict said otherwise (read in the survey's tube).
    void setVerdict(const QString &text);
    // What the archive did with it, added to the verdict.
    void showKept(const KeptDownload &k);
    // The result of a block other than `block` goes.
    void clearUnless(int block);

    const Survey *lastSurvey() const { return m_lastSurvey.get(); }
    qint64 lastSurveyId() const { return m_lastSurveyId; }

private:
    void clear();

    QLabel *m_verdict = nullptr;      // the check's verdict on the last download
    QPushButton *m_showSurvey = nullptr; // "Show survey", once a download brought one
    QScrollArea *m_page = nullptr;
    std::unique_ptr<Survey> m_lastSurvey;
    qint64 m_lastSurveyId = 0;        // its id in the archive, 0 when not kept
};
