/*
 * Builds the status bar's sentences from an action, its outcome and StatusFacts; downloadSentence
 * specialises the Download case and falls back to statusSentence. StatusLine shows one sentence at
 * a time in a selectable label.
 */
#include "statusline.h"

#include "core/editorstate.h"
#include "download/download.h"

#include <QLabel>

namespace {

QString actionName(Action a)
{
    // The switch has no default case; a value outside the enum reaches the empty return below.
    switch (a) {
    case Action::ReadBlock: return QStringLiteral("Read Block");
    case Action::ReadAll: return QStringLiteral("Read All Blocks");
    case Action::SetBlock: return QStringLiteral("Set Block");
    case Action::SetAll: return QStringLiteral("Set All");
    case Action::ResetBlock: return QStringLiteral("Reset Block");
    case Action::TotalReset: return QStringLiteral("Total Reset");
    case Action::Download: return QStringLiteral("Download");
    case Action::ReadClock: return QStringLiteral("Read Clock");
    case Action::WriteClock: return QStringLiteral("Write Clock");
    case Action::WriteDelay: return QStringLiteral("Write delay");
    case Action::ResetZeroGain: return QStringLiteral("Reset G/Z");
    }
    return {};
}

QString blockText(int block)
{
    return QStringLiteral("Block %1").arg(twoDigits(block));
}

QString done(Action a, const StatusFacts &f)
{
    switch (a) {
    case Action::ReadBlock: return blockText(f.block) + QStringLiteral(" header read");
    case Action::ReadAll: return QStringLiteral("All 30 block headers read into the header file");
    case Action::SetBlock: return blockText(f.block) + QStringLiteral(" header programmed");
    case Action::SetAll: return QStringLiteral("All 30 block headers programmed");
    case Action::ResetBlock: return blockText(f.block) + QStringLiteral(" reset");
    case Action::TotalReset: return QStringLiteral("All 30 blocks reset");
    case Action::Download: return blockText(f.block) + QStringLiteral(" downloaded");
    case Action::ReadClock: return QStringLiteral("Clock read: %1").arg(f.clock);
    case Action::WriteClock: return QStringLiteral("Clock written: %1").arg(f.clock);
    case Action::WriteDelay: return QStringLiteral("Delay for automatic cycle written: %1").arg(f.delay);
    case Action::ResetZeroGain: return QStringLiteral("Default zero and gain written to all 30 blocks");
    }
    return {};
}

// "Attention: Incorrect block number" -> "incorrect block number"
QString reason(const QString &alert)
{
    QString r = alert.trimmed();
    if (r.startsWith(QLatin1String("Attention:"), Qt::CaseInsensitive))
        r = r.mid(10).trimmed();
    // The first letter is lowered only when the second is lower case, so "COM5 is busy" keeps its
    // capital while "Incorrect block" becomes "incorrect block".
    if (r.size() > 1 && r.at(1).isLower())
        r[0] = r.at(0).toLower();
    return r;
}

} // namespace

QString statusSentence(Action action, Outcome outcome, const StatusFacts &f)
{
    const QString name = actionName(action);
    switch (outcome) {
    case Outcome::Done:
        return done(action, f);
    case Outcome::NotConnected:
        // The failure reason picks the wording; None and Silent fall through to the plain "Not
        // connected" sentence with the device.
        switch (f.failure.reason) {
        case LinkFailure::Reason::CannotOpen:
        case LinkFailure::Reason::LineLost:
            return QStringLiteral("Not connected on %1: %2").arg(f.option, reason(f.failure.message));
        case LinkFailure::Reason::UnexpectedAnswer:
            return QStringLiteral("%1 ended early on %2 (%3): %4")
                .arg(name, f.option, f.device, reason(f.failure.message));
        case LinkFailure::Reason::Stopped:
            return QStringLiteral("%1 stopped").arg(name);
        case LinkFailure::Reason::None:
        case LinkFailure::Reason::Silent:
            break;
        }
        return QStringLiteral("Not connected on %1 (%2)").arg(f.option, f.device);
    case Outcome::Incomplete:
        // Only Read Block names its block when incomplete; every other action gets the generic
        // sentence.
        if (action == Action::ReadBlock)
            return blockText(f.block) + QStringLiteral(" header read with fields missing");
        return QStringLiteral("%1 ended with parts missing").arg(name);
    case Outcome::BadInput:
        // Without an alert, the sentence ends after "not done" rather than with an empty reason.
        if (f.lastAlert.isEmpty())
            return QStringLiteral("%1 not done").arg(name);
        return QStringLiteral("%1 not done: %2").arg(name, reason(f.lastAlert));
    case Outcome::Cancelled:
        return QStringLiteral("%1 cancelled").arg(name);
    case Outcome::Busy:
        return QStringLiteral("%1 not started: another exchange is running").arg(name);
    }
    return {};
}

QString downloadSentence(const DownloadReport &r, const StatusFacts &f)
{
    // Done and Incomplete both report counts, but export files that could not be written take
    // precedence over the count.
    if (r.outcome == Outcome::Done || r.outcome == Outcome::Incomplete) {
        if (!r.unwritten.isEmpty())
            return QStringLiteral("%1 not saved: %2 could not be written in %3")
                .arg(blockText(f.block),
                     r.unwritten.size() == 1 ? QStringLiteral("1 export file")
                                             : QStringLiteral("%1 export files").arg(r.unwritten.size()),
                     f.folder);
        // For example 120 reading lines with 3 skipped and 1 skipped header line gives "117 lines
        // into" the folder, followed by ", 4 skipped".
        const int lines = r.readingLines - r.skippedReadingLines;
        const int skipped = r.skippedHeaderLines + r.skippedReadingLines;
        QString s = QStringLiteral("%1 downloaded: %2 lines into %3").arg(blockText(f.block)).arg(lines).arg(f.folder);
        if (skipped > 0)
            s += QStringLiteral(", %1 skipped").arg(skipped);
        return s;
    }
    // Every other outcome uses the general sentence for Download.
    return statusSentence(Action::Download, r.outcome, f);
}

StatusLine::StatusLine(QWidget *parent) : QStatusBar(parent)
{
    setObjectName(QStringLiteral("statusLine"));
    // No size grip, and the label takes all the width.
    setSizeGripEnabled(false);
    setContentsMargins(6, 0, 6, 2);
    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("statusText"));
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    addWidget(m_text, 1);
}

void StatusLine::say(const QString &sentence)
{
    m_text->setText(sentence);
    // The tooltip repeats the sentence, so one cut off by the window's width can still be read in
    // full.
    m_text->setToolTip(sentence);
}

QString StatusLine::text() const
{
    return m_text->text();
}
