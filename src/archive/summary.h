#pragma once

#include "surveystore.h"

#include <QString>
#include <QStringList>

// What the unit or an archive holds may be any byte: control characters
// (newline and ESC among them) shown as "?", so that a garbled name cannot
// drive the terminal.
QString printable(QString text);

// A survey's header and what the archive knows of it, as text for the
// Surveys window and the command line: the ten header fields in the survey
// header file's words, then block, downloads, lines and files.
QString surveySummary(const Survey &survey, const ArchiveEntry &entry);

// One line for a list: id, client, site, tube, survey date and time, lines
// read/expected and the flags.
QString surveyListLine(const ArchiveEntry &entry);

// "incomplete imported 2 downloads": what sets a survey apart.
QString surveyFlags(const ArchiveEntry &entry);

// The cells of the Surveys window's list for one survey, under
// SurveyStore::listColumns(): id, client, site, tube, readout, "31/12/24",
// "23:59:59" (the header's own date and time), the local time of the last
// download as every window writes it ("13/05/24 10:45"), "50.5", step "0.5" or
// "1", guides "2" or "4", "51/51", and the flags ("incomplete imported
// baseline 2 downloads").
QStringList surveyListCells(const ArchiveEntry &entry);
