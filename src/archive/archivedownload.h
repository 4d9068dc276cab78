#pragma once

#include "archive.h"

#include <QString>
#include <optional>

class Operator;

// Keeps a downloaded survey, complete or not, in the archive. The export
// files are written by then whatever happens here; when the archive cannot
// take the survey the operator is told so, naming the file, and nothing is
// kept of it. A download that ended early is kept with the lines it did not
// reach marked missing. What the archive did, or nothing.
std::optional<Archive::Stored> archiveDownload(Archive &archive, const Survey &survey, Operator &op);

// "archived as survey 12", "already archived as survey 12"
QString archivedText(const Archive::Stored &stored);

// Whether a download got far enough to be kept: at least one header line
// was read (a unit silent from the start leaves nothing to keep).
bool worthArchiving(const Survey &survey);

// "Attention: the survey was not archived: <file>: <reason>"
QString notArchivedText(const QString &error);
