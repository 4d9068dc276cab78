#pragma once

#include "archiveerror.h"
#include "tubesettingsstore.h"
#include "survey/tube.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

// The operator's command run when a tube's state changes (normal, alert,
// alarm), so that the news reaches people. The command is this computer's
// own (its settings, or the command line), never the archive's: archive data
// reach it only through environment variables, never pasted into its text.

// A tube whose state is not the one last notified.
struct StateChange
{
    TubeKey tube;
    TubeState::Level level = TubeState::Normal;
    TubeState::Level previous = TubeState::Normal;
    QString text;        // the state's sentence
    QDateTime surveyWhen; // the newest survey's date and time
};

// Where the state last notified for each tube is kept: this computer's
// settings ("alerts/notified/<tube hash>").
class NotifiedStates
{
public:
    virtual ~NotifiedStates() = default;
    // Normal when nothing was notified yet.
    virtual TubeState::Level notified(const TubeKey &tube) = 0;
    virtual void setNotified(const TubeKey &tube, TubeState::Level level) = 0;
};

class SettingsNotifiedStates : public NotifiedStates
{
public:
    TubeState::Level notified(const TubeKey &tube) override;
    void setNotified(const TubeKey &tube, TubeState::Level level) override;
};

// The command kept in this computer's settings ("alerts/command"); empty
// when none.
QString storedAlertCommand();
void storeAlertCommand(const QString &command);

// How long the command is given: 30 s (MARVOLEX_TEST_ALERT_TIMEOUT_MS for
// the tests).
int alertTimeoutMs();

class Archive;

// The tubes whose state now differs from the one last notified.
ArchiveResult<QList<StateChange>> stateChanges(Archive &archive, const QList<TubeKey> &tubes, NotifiedStates &notified);

// The environment the command gets: MARVOLEX_CLIENT, MARVOLEX_SITE,
// MARVOLEX_TUBE, MARVOLEX_STATE, MARVOLEX_PREVIOUS_STATE, MARVOLEX_TEXT,
// MARVOLEX_SURVEY_DATE.
QList<std::pair<QString, QString>> alertVariables(const StateChange &change);

struct AlertRun
{
    enum Outcome { Sent, Failed, GivenUp };
    Outcome outcome = Sent;
    QString message; // what the operator is told
};

// Runs `command` for one change (/bin/sh -c on Unix, cmd /C on Windows),
// giving it `timeoutMs`; a command still running then is ended with its
// children.
AlertRun runAlertCommand(const QString &command, const StateChange &change, int timeoutMs);

// After a download, an import or a sync: the command run once for each of
// `tubes` whose state changed since it was last notified; a change is kept
// as notified once its command succeeded. `say(message, isError)` tells
// each run. Nothing happens without a command.
void notifyStateChanges(Archive &archive, const QList<TubeKey> &tubes, const QString &command,
                        NotifiedStates &notified, const std::function<void(const QString &, bool)> &say);
