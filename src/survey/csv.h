#pragma once

#include "download/survey.h"

#include <QByteArray>
#include <QString>
#include <optional>

// A survey as a CSV file for spreadsheets: UTF-8, comma-separated, fields
// quoted as RFC 4180 says when they need it, "." as the decimal mark.
//
//   # client,ACME SP          header fields, one "# name,value" line each
//   ...
//   depth_m,value1,...,value8,missing
//   150.0,1234,-56,...,,0    one row per depth, deepest first
//
// Values are signed integers; values 5 to 8 are empty for a survey with two
// guides, and every value is empty on a line that is missing (flag 1).
// Client, site, tube, north and readout go without the unit's padding
// blanks (put back on reading); a text that a spreadsheet would take for a
// formula gets a leading "'" (taken off on reading).
QByteArray surveyCsv(const Survey &survey);
// One text cell as these files write it: quoted when it must be, with the
// leading "'" when a spreadsheet would take it for a formula.
QByteArray csvTextCell(const QString &text);
// Writes it to `path` in one go (nothing is left half-written).
bool writeSurveyCsv(const Survey &survey, const QString &path, QString *error);

// The survey back from such a file; `error` names the file and the line.
std::optional<Survey> readSurveyCsv(const QString &path, QString *error);
