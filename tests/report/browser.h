#pragma once

// Pages opened in a real browser and checked by the Nu Html Checker, for the
// tests of the published site. Chromium is Debian's `chromium` (installed by
// scripts/setup), run headless with a profile of its own that is thrown
// away; the checker is `vnu.jar` from the npm package vnu-jar, run on Java.

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <sys/prctl.h>

#include <csignal>

namespace browser {

inline QString chromium()
{
    for (const char *name : {"chromium", "chromium-browser"})
        if (const QString path = QStandardPaths::findExecutable(QLatin1String(name)); !path.isEmpty())
            return path;
    return {};
}

struct Run
{
    bool finished = false;
    int status = -1;
    QByteArray out, err;
};

// Chromium on `file` with `extra` arguments: headless, no sandbox (the tests
// may run as root), no GPU, nothing fetched from the network, a new empty
// profile. Waits until it ends, at most `boundMs`.
inline Run chromiumOn(const QString &file, const QStringList &extra, int boundMs = 120000)
{
    QTemporaryDir profile;
    QProcess p;
    p.setProgram(chromium());
    p.setArguments(QStringList{QStringLiteral("--headless"), QStringLiteral("--no-sandbox"),
                               QStringLiteral("--disable-gpu"), QStringLiteral("--disable-quic"),
                               QStringLiteral("--no-first-run"), QStringLiteral("--disable-background-networking"),
                               QStringLiteral("--disable-component-update"), QStringLiteral("--disable-sync"),
                               QStringLiteral("--user-data-dir=") + profile.path()}
                   + extra + QStringList{QUrl::fromLocalFile(file).toString()});
    p.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    p.start();
    Run r;
    r.finished = p.waitForStarted(30000) && p.waitForFinished(boundMs);
    if (!r.finished) {
        p.kill();
        p.waitForFinished(10000);
    }
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

// The document as Chromium made it, after parsing (and any script, were
// there one): what the reader sees.
inline Run dumpDom(const QString &file)
{
    return chromiumOn(file, {QStringLiteral("--dump-dom")});
}

inline Run screenshot(const QString &file, const QString &png, int width = 1280, int height = 1000)
{
    return chromiumOn(file, {QStringLiteral("--screenshot=") + png,
                             QStringLiteral("--window-size=%1,%2").arg(width).arg(height),
                             QStringLiteral("--hide-scrollbars")});
}

inline QString java() { return QStandardPaths::findExecutable(QStringLiteral("java")); }

// vnu.jar: $VNU_JAR, else where `npm install -g vnu-jar` puts it.
inline QString vnuJar()
{
    if (const QString env = qEnvironmentVariable("VNU_JAR"); !env.isEmpty())
        return env;
    QProcess npm;
    npm.start(QStringLiteral("npm"), {QStringLiteral("root"), QStringLiteral("-g")});
    if (npm.waitForFinished(60000) && npm.exitCode() == 0) {
        const QString jar = QDir(QString::fromLocal8Bit(npm.readAllStandardOutput()).trimmed())
                                .filePath(QStringLiteral("vnu-jar/build/dist/vnu.jar"));
        if (QFileInfo::exists(jar))
            return jar;
    }
    for (const char *path : {"/usr/local/lib/node_modules/vnu-jar/build/dist/vnu.jar",
                             "/usr/lib/node_modules/vnu-jar/build/dist/vnu.jar"})
        if (QFileInfo::exists(QLatin1String(path)))
            return QLatin1String(path);
    return {};
}

// The checker on `files`: its exit status (0: no error) and what it said.
inline Run checkHtml(const QStringList &files)
{
    QProcess p;
    p.setProgram(java());
    p.setArguments(QStringList{QStringLiteral("-jar"), vnuJar(), QStringLiteral("--errors-only"),
                               QStringLiteral("--format"), QStringLiteral("text")}
                   + files);
    p.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    p.start();
    Run r;
    r.finished = p.waitForStarted(30000) && p.waitForFinished(180000);
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

} // namespace browser
