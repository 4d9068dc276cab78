#pragma once

#include "archive/archive.h"
#include "archive/surveystore.h"
#include "archive/tubesettingsstore.h"
#include "download/survey.h"

#include <QStringList>
#include <optional>

struct CliContext;

// The commands that work on the survey archive (--archive FILE, default the
// window's); no unit needed.
namespace cmd {
int surveys(CliContext &c, const QStringList &args);
int survey(CliContext &c, const QStringList &args);
int exportSurvey(CliContext &c, const QStringList &args);
int importFiles(CliContext &c, const QStringList &args);
int deleteSurvey(CliContext &c, const QStringList &args);
// synccommand.cpp: the laptop's archive and the team archive at URI.
int sync(CliContext &c, const QStringList &args);
} // namespace cmd

class CliOperator;
// An archive's failure as the command line says it: "Attention: <sentence>".
void sayArchiveError(CliOperator &op, const ArchiveError &error);
// The value of `result`, or nothing once its failure is said.
template <typename T>
std::optional<T> valueOrSaid(CliOperator &op, ArchiveResult<T> &&result)
{
    if (!result) {
        sayArchiveError(op, result.error());
        return std::nullopt;
    }
    return std::move(*result);
}
// The archive the command line names (--archive FILE, else the window's).
QString archivePath(const CliContext &c);
// That archive, opened; false after the message.
bool openArchive(CliContext &c, Archive &archive);
// A survey id as typed: a whole number above 0; 0 after the message.
qint64 idArgument(CliOperator &op, const QString &text);
// Survey `id` of the open archive, or its line of the list; nothing after
// the message (no such survey).
std::optional<Survey> archivedSurvey(CliContext &c, Archive &archive, qint64 id);
std::optional<ArchiveEntry> archivedEntry(CliContext &c, Archive &archive, qint64 id);
// The survey a command's ID names, or its line of the list, from the archive
// it opens: every command reads an ID this way. Nothing after the message (a
// bad id, an archive that does not open, no such survey).
std::optional<Survey> surveyArgument(CliContext &c, const QString &idText, Archive &archive, qint64 *id);
std::optional<ArchiveEntry> entryArgument(CliContext &c, const QString &idText, Archive &archive, qint64 *id);
