#pragma once

#include "core/outcome.h"
#include "link/failure.h"

#include <QStatusBar>
#include <QString>

class QLabel;
struct DownloadReport;

// The operations the window reports on its status line.
enum class Action {
    ReadBlock, ReadAll, SetBlock, SetAll, ResetBlock, TotalReset,
    Download, ReadClock, WriteClock, WriteDelay, ResetZeroGain,
};

// What a sentence may need besides the outcome.
struct StatusFacts
{
    int block = 0;          // the block the operation worked on
    QString option;         // "Com 1"
    QString device;         // what the option opens
    QString clock;          // "13/05/24 10:45:07"
    QString delay;          // "3"
    QString folder;         // the download folder, as shown
    QString lastAlert;      // the message box the operation showed, if any
    LinkFailure failure;    // why the exchange went wrong, if it did
};

// One sentence for the end of an operation: "Block 03 header programmed",
// "Not connected on Com 1 (/dev/ttyS0)", "Set All cancelled", ...
QString statusSentence(Action action, Outcome outcome, const StatusFacts &facts);
// The same for a download, with its line count and files.
QString downloadSentence(const DownloadReport &report, const StatusFacts &facts);

// The line at the bottom of the main window: what the last operation did.
class StatusLine : public QStatusBar
{
    Q_OBJECT
public:
    explicit StatusLine(QWidget *parent = nullptr);
    void say(const QString &sentence);
    QString text() const;

private:
    QLabel *m_text;
};
