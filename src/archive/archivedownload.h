#pragma once

#include <QString>
#include <optional>

class Archive;
class Operator;
struct Survey;

// Keeps a downloaded survey, complete or not, in the archive. The export
// files are written by then whatever happens here; when the archive cannot
// take the survey the operator is told so, naming the file, and nothing is
// kept of it. The survey's id in the archive, or nothing.
std::optional<qint64> archiveDownload(Archive &archive, const Survey &survey, Operator &op);

// Whether a download got far enough to be kept: at least one header line
// was read (a unit silent from the start leaves nothing to keep).
bool worthArchiving(const Survey &survey);

// "Attention: the survey was not archived: <file>: <reason>"
QString notArchivedText(const QString &error);
