#pragma once

#include "surveyrecord.h"
#include "tubesettingsstore.h"

#include <QList>
#include <QString>

// What a record copied from another archive (the team server, or a laptop's
// file on its way to the server) must be before it is kept: the checks an
// imported or downloaded survey passes. Its fingerprint is worked out again
// from its content, its lines keep to the unit's limits (16 bytes, at most
// 240 lines, the depths the header asks for), and each tube setting reads as
// the setting it names.

namespace recordlimit {
constexpr int headerField = 16;   // a header line's 16 bytes
constexpr int channelLines = 48;  // zero, gain and point: three lines
constexpr int readingLine = 16;
constexpr int missingWhy = 1000;
constexpr int port = 1000;
constexpr int files = 100000;     // paths, one a line
constexpr int time = 40;          // an ISO 8601 time
constexpr int downloads = 10000;  // download rows of one survey
constexpr int settingValue = 1000;
constexpr int settingKey = 100;
} // namespace recordlimit

// The columns a sync reads from each table, named as the table names them,
// each text and byte column cut one past what it may hold: a line of 300 MB
// on the server costs 17 bytes to find wrong, and a column added there
// stays there.
QString recordSurveyColumns();
QString recordHeaderLineColumns();  // field, raw
QString recordReadingLineColumns(); // line, depth, raw, missing_why
QString recordDownloadColumns();    // utc, local, port, files
QString recordSettingColumns();     // client, site, tube, key, value, changed_utc
// The surveys table's column of header field `f` (0..9): "client" .. "survey_time".
QLatin1String surveyHeaderColumn(int f);

// Why the record cannot be kept ("does not match its fingerprint", "has a
// reading line of more than 16 bytes (line 3)"); empty when it can.
QString recordFault(const SurveyRecord &record);
// Why download rows cannot be kept; empty when they can.
QString downloadsFault(const QList<DownloadRow> &downloads);
// Why a tube setting row cannot be kept ("its change time does not read",
// the setting's own reason); empty when it can.
QString settingFault(const TubeSettingRow &row);
