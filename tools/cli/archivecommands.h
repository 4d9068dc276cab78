#pragma once

#include <QStringList>

struct CliContext;

// The commands that work on the survey archive (--archive FILE, default the
// window's); no unit needed.
namespace cmd {
int surveys(CliContext &c, const QStringList &args);
int survey(CliContext &c, const QStringList &args);
int exportSurvey(CliContext &c, const QStringList &args);
int importFiles(CliContext &c, const QStringList &args);
int deleteSurvey(CliContext &c, const QStringList &args);
} // namespace cmd

class Archive;
// The archive the command line names (--archive FILE, else the window's).
QString archivePath(const CliContext &c);
// That archive, opened; false after the message.
bool openArchive(CliContext &c, Archive &archive);
