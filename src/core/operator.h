#pragma once

#include "link/failure.h"
#include "link/sessionobserver.h"

#include <QString>

// Everything an operation shows to or asks of the operator goes through here.
// The main window answers with message boxes and its busy caption, the
// command-line front end with the terminal, the tests with a recorder.
class Operator : public SessionObserver
{
public:
    // An error or the not-connected report: critical icon, one OK button.
    void alert(const QString &text) override = 0;
    // A plain message with an OK button and no icon.
    virtual void notice(const QString &text) = 0;
    // OK / Cancel, no icon; true only for OK.
    virtual bool confirm(const QString &text) = 0;
    // The "WAIT DATA TRANSMISSION ONGOING" indicator.
    void setBusy(bool busy) override = 0;
    // Lines done out of lines needed during a long exchange; total 0 clears it.
    virtual void progress(int done, int total) { Q_UNUSED(done); Q_UNUSED(total); }
    // The export file a download is writing (native separators); empty once
    // it has finished.
    virtual void showExportFile(const QString &path) { Q_UNUSED(path); }
    // The memory address of the line being read ("00090").
    virtual void showMemoryAddress(const QString &address) { Q_UNUSED(address); }
};

namespace text {
inline const QString insertBlockNumber = QStringLiteral("Attention: Insert block number");
inline const QString incorrectBlockNumber = QStringLiteral("Attention: Incorrect block number");
inline const QString memoryLost =
    QStringLiteral("ATTENTION: ALL MEMORY DATA WILL BE LOST, WOULD YOU LIKE TO CONTINUE ?");
inline const QString invalidDepth = QStringLiteral("Attention: Invalid DEPTH value");
inline const QString activateClock =
    QStringLiteral("ATTENTION: ACTIVATE CLOCK, WOULD YOU LIKE TO CONTINUE ?");
inline const QString defaultZeroGain =
    QStringLiteral("ATTENTION: SET DEFAULT ZERO/GAIN, WOULD YOU LIKE TO CONTINUE ?");
inline const QString delayIncorrect = QStringLiteral("Delay for Automatic Cycle is incorrect");
inline const QString appTitle = QStringLiteral("marvoLEX Manager");
} // namespace text
