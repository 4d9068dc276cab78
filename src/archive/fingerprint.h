#pragma once

#include "download/survey.h"

#include <QByteArray>
#include <QString>

// What names a survey in every archive: its fingerprint (a SHA-256 of what
// makes two surveys the same) and the key that sorts the newest first.

constexpr int fingerprintSize = 32;

// Two surveys are the same when their export files are: the header as the
// files show it, the file names, and every reading line (missing ones too)
// as far as "datiram.dat" carries it (words 0 to 3 of the unit's line with
// two guides, all 8 with four), so that a download and the import of its
// own files are one survey. Archives before version 3 hashed all 16 bytes
// (mergecopies.h).
QByteArray surveyFingerprint(const Survey &s);

// "YYMMDDhhmmss" from the header's date (DDMMYY) and time, so that the
// newest survey sorts first; empty when they are not digits.
QString surveySortKey(const Survey &s);

// A survey read back from export files knows none of the unit's header lines.
bool surveyImported(const Survey &s);
