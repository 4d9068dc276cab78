/*
 * Turns the Download Data tab's fields into a request, runs the download and then sets the Ok
 * button from its outcome. downloadStarted goes to the download as a callback, so the button is
 * disabled once the download begins.
 */
#include "downloadform.h"

#include "blocknumber.h"
#include "manager.h"

std::optional<DownloadRequest> downloadRequest(Manager &m, Outcome *refused)
{
    // `refused` is written only when no request is returned.
    if (m.running()) {
        *refused = Outcome::Busy;
        return std::nullopt;
    }
    const int block = checkDownloadBlockNumber(m);
    if (!block) {
        *refused = Outcome::BadInput;
        return std::nullopt;
    }
    // The port is taken now, when Ok is pressed.
    return DownloadRequest{block, m.downloadFolder, m.unit.portNumber};
}

void downloadStarted(Manager &m)
{
    m.setDownloadEnabled(false);
}

void downloadFinished(Manager &m, const DownloadReport &report)
{
    switch (report.outcome) {
    case Outcome::Done:
    case Outcome::Incomplete:
        m.setDownloadEnabled(true);
        break;
    case Outcome::NotConnected:
        // After a lost connection, Ok stays disabled.
        m.setDownloadEnabled(false);
        break;
    case Outcome::BadInput:
    case Outcome::Cancelled:
    case Outcome::Busy:
        break; // nothing was asked of the unit
    }
}

DownloadReport downloadData(Manager &m)
{
    Outcome refused = Outcome::Done;
    const std::optional<DownloadRequest> request = downloadRequest(m, &refused);
    if (!request) {
        DownloadReport report;
        report.outcome = refused;
        return report;
    }
    const DownloadReport report = download(m.unit, *request, [&m] { downloadStarted(m); });
    downloadFinished(m, report);
    return report;
}

void stepDownloadBlock(Manager &m, int delta)
{
    // Clamped to 1..30, so "+" at block 30 stays at 30.
    m.editor.downloadBlock = qBound(1, m.editor.downloadBlock + delta, 30);
    m.setField(EditorField::downloadBlock, twoDigits(m.editor.downloadBlock));
}

int checkDownloadBlockNumber(Manager &m)
{
    return checkedBlockNumber(m, EditorField::downloadBlock);
}
