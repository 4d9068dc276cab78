/*
 * Works out which tubes' states differ from the level last recorded for them and runs the
 * operator's command once for each, recording the new level only after a run succeeds.
 * stateChanges reads each tube's history and derives its current state. runAlertCommand starts a
 * shell with the change passed in environment variables and bounds how long it may take.
 * notifyStateChanges ties these together and reports every run through say, while the recorded
 * levels and the command live in QSettings under "alerts/".
 */
#include "statealerts.h"

#include "tubeoverview.h"
#include "tubestore.h"

#include <QCryptographicHash>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSettings>

#ifdef Q_OS_UNIX
#include <csignal>
#include <unistd.h>
#endif

namespace {

// The three names are joined with NUL bytes, so "ab","c" and "a","bc" give different keys, then
// hashed: the key holds only hex digits, so a '/' in a name cannot open a nested settings group.
QString settingsKey(const TubeKey &t)
{
    const QByteArray exact = t.client.toUtf8() + '\0' + t.site.toUtf8() + '\0' + t.tube.toUtf8();
    return QStringLiteral("alerts/notified/")
        + QString::fromLatin1(QCryptographicHash::hash(exact, QCryptographicHash::Sha1).toHex());
}

// Reads back the word setNotified stored; a missing value or any other word counts as Normal.
TubeState::Level levelOf(const QString &word)
{
    if (word == QLatin1String("alarm"))
        return TubeState::Alarm;
    if (word == QLatin1String("alert"))
        return TubeState::Alert;
    return TubeState::Normal;
}

QString tubeShown(const TubeKey &t)
{
    return QStringLiteral("%1, %2, tube %3").arg(t.client.trimmed(), t.site.trimmed(), t.tube.trimmed());
}

} // namespace

TubeState::Level SettingsNotifiedStates::notified(const TubeKey &tube)
{
    return levelOf(QSettings().value(settingsKey(tube)).toString());
}

void SettingsNotifiedStates::setNotified(const TubeKey &tube, TubeState::Level level)
{
    QSettings s;
    s.setValue(settingsKey(tube), tubeLevelWord(level));
    // sync() writes at once, so a command already run is remembered even if the program ends right
    // after.
    s.sync();
}

QString storedAlertCommand()
{
    return QSettings().value(QStringLiteral("alerts/command")).toString();
}

void storeAlertCommand(const QString &command)
{
    QSettings s;
    // A blank command is removed rather than stored, so storedAlertCommand gives an empty string
    // and notifyStateChanges does nothing.
    if (command.trimmed().isEmpty())
        s.remove(QStringLiteral("alerts/command"));
    else
        s.setValue(QStringLiteral("alerts/command"), command);
    s.sync();
}

int alertTimeoutMs()
{
    bool ok = false;
    // The variable counts only when it reads as a positive whole number; "0", "-5" or "abc" keep
    // the 30000 ms default.
    const int ms = qEnvironmentVariableIntValue("MARVOLEX_TEST_ALERT_TIMEOUT_MS", &ok);
    return ok && ms > 0 ? ms : 30000;
}

ArchiveResult<QList<StateChange>> stateChanges(Archive &archive, const QList<TubeKey> &tubes, NotifiedStates &notified)
{
    QList<StateChange> changes;
    const QDate today = QDate::currentDate();
    for (const TubeKey &t : tubes) {
        // A TubeStore is made for each tube over the same archive; the first tube whose history
        // cannot be read ends the whole call with its error, and no changes are returned at all.
        const auto h = TubeStore(archive).tubeHistory(t);
        if (!h)
            return h.error();
        const TubeOverviewRow row = tubeOverviewRow(t.client, t.site, t.tube, 0, *h, today);
        const TubeState::Level before = notified.notified(t);
        // Only the level is compared: a changed sentence at the same level is not a change.
        if (row.state.level == before)
            continue;
        changes << StateChange{t, row.state.level, before, row.state.text, row.last};
    }
    return changes;
}

QList<std::pair<QString, QString>> alertVariables(const StateChange &c)
{
    // Names are trimmed as tubeShown trims them; the survey date is empty when the newest survey
    // has no valid time.
    return {{QStringLiteral("MARVOLEX_CLIENT"), c.tube.client.trimmed()},
            {QStringLiteral("MARVOLEX_SITE"), c.tube.site.trimmed()},
            {QStringLiteral("MARVOLEX_TUBE"), c.tube.tube.trimmed()},
            {QStringLiteral("MARVOLEX_STATE"), tubeLevelWord(c.level)},
            {QStringLiteral("MARVOLEX_PREVIOUS_STATE"), tubeLevelWord(c.previous)},
            {QStringLiteral("MARVOLEX_TEXT"), c.text},
            {QStringLiteral("MARVOLEX_SURVEY_DATE"),
             c.surveyWhen.isValid() ? c.surveyWhen.toString(QStringLiteral("yyyy-MM-dd HH:mm")) : QString()}};
}

AlertRun runAlertCommand(const QString &command, const StateChange &change, int timeoutMs)
{
    const QString tube = tubeShown(change.tube);
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const auto &[name, value] : alertVariables(change))
        env.insert(name, value);
    p.setProcessEnvironment(env);
    // No input, so a command that reads standard input ends at once instead of waiting out the
    // timeout.
    p.setStandardInputFile(QProcess::nullDevice());
    // Standard error is kept apart so that its last line can be quoted when the command fails.
    p.setProcessChannelMode(QProcess::SeparateChannels);
#ifdef Q_OS_WIN
    p.setProgram(QStringLiteral("cmd.exe"));
    p.setNativeArguments(QStringLiteral("/C ") + command);
#else
    p.setProgram(QStringLiteral("/bin/sh"));
    p.setArguments({QStringLiteral("-c"), command});
    // A group of its own, so that giving up ends what it started too.
    p.setChildProcessModifier([] { ::setpgid(0, 0); });
#endif
    p.start();
    // A start that fails, such as a shell that cannot be run, is reported as Failed after at most
    // 10 s.
    if (!p.waitForStarted(10000))
        return {AlertRun::Failed, QStringLiteral("Attention: the state-change command for %1 could not start (%2)")
                                      .arg(tube, p.errorString())};
    if (!p.waitForFinished(timeoutMs)) {
#ifdef Q_OS_UNIX
        // kill with a negative pid signals the whole process group made by setpgid, reaching the
        // children the shell started.
        if (p.processId() > 0)
            ::kill(-pid_t(p.processId()), SIGKILL);
#endif
        // Then the shell itself, with a short wait for it to end; a 30000 ms timeout is reported
        // as "30 s".
        p.kill();
        p.waitForFinished(5000);
        return {AlertRun::GivenUp, QStringLiteral("Attention: the state-change command for %1 was given up after %2 s")
                                       .arg(tube)
                                       .arg(timeoutMs / 1000.0)};
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        // Only the last line of standard error is quoted, so a three-line message shows just its
        // final line; an empty one adds nothing.
        const QString err = QString::fromLocal8Bit(p.readAllStandardError()).trimmed().section(u'\n', -1);
        return {AlertRun::Failed,
                QStringLiteral("Attention: the state-change command for %1 failed (%2)%3")
                    .arg(tube,
                         p.exitStatus() == QProcess::NormalExit ? QStringLiteral("exit status %1").arg(p.exitCode())
                                                                : QStringLiteral("it crashed"),
                         err.isEmpty() ? QString() : QStringLiteral(": ") + err)};
    }
    return {AlertRun::Sent, QStringLiteral("state of %1: %2 (was %3); state-change command run")
                                .arg(tube, tubeLevelWord(change.level), tubeLevelWord(change.previous))};
}

void notifyStateChanges(Archive &archive, const QList<TubeKey> &tubes, const QString &command,
                        NotifiedStates &notified, const std::function<void(const QString &, bool)> &say)
{
    if (command.trimmed().isEmpty() || tubes.isEmpty())
        return;
    const auto changes = stateChanges(archive, tubes, notified);
    if (!changes) {
        say(QStringLiteral("Attention: the tubes' states could not be worked out for the state-change command: ")
                + changes.error().sentence,
            true);
        return;
    }
    const int timeout = alertTimeoutMs();
    for (const StateChange &c : *changes) {
        const AlertRun r = runAlertCommand(command, c, timeout);
        // Only a Sent run records the level; after Failed or GivenUp the tube still differs from
        // its record and is found changed again on the next call.
        if (r.outcome == AlertRun::Sent)
            notified.setNotified(c.tube, c.level);
        say(r.message, r.outcome != AlertRun::Sent);
    }
}
