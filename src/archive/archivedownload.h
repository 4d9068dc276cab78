#pragma once

#include "archiveerror.h"
#include "surveystore.h"

#include "download/pendingexport.h"

#include <QString>
#include <optional>

class Archive;
class Operator;

// Keeps a downloaded survey, complete or not, in the archive. The export
// files are written by then whatever happens here; when the archive cannot
// take the survey the operator is told so, naming the file, and nothing is
// kept of it. A download that ended early is kept with the lines it did not
// reach marked missing. What the archive did, or nothing.
std::optional<SurveyStore::Stored> archiveDownload(Archive &archive, const Survey &survey, Operator &op);

// "archived as survey 12", "already archived as survey 12"
QString archivedText(const SurveyStore::Stored &stored);

// Whether a download got far enough to be kept: at least one header line
// was read (a unit silent from the start leaves nothing to keep).
bool worthArchiving(const Survey &survey);

// "Attention: the survey was not archived: <file>: <reason>"
QString notArchivedText(const QString &error);

// The earlier survey whose export files a download replaced (another date
// or time, same names): its id in the archive, found by its tube, date and
// time, or, when the archive does not hold it, kept now from what the files
// held. The error when neither can be done.
ArchiveResult<qint64> keepReplaced(Archive &archive, const ReplacedFiles &replaced);

// "replaced the files of the survey of 14/05/24 09:15, kept in the archive as
// survey 3", or "..., which the archive does not hold (REASON)".
QString replacedText(const ReplacedFiles &replaced, const ArchiveResult<qint64> &kept);
