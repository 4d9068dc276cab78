#pragma once

#include "download/survey.h"

#include <QList>
#include <QString>

// A survey's header as the operator reads it, for the view and the report.
struct HeaderItem
{
    QString caption; // "Client"
    QString value;   // "ACME SP"
};

// Client, site, tube, readout, date, time, depth, step, guides and north; a
// field that was not read shows as "?".
QList<HeaderItem> headerItems(const Survey &survey);

// "ACME SP, NORTHDAM, tube I-07, readout 01"
QString surveyTitle(const Survey &survey);

// When the survey was downloaded, in local time ("13/05/24 10:45"); "not
// known" for an import.
QString downloadedText(const Survey &survey);

// A moment as every window and list of the program writes it: the unit's
// own order of day, month and year, and the time to the minute,
// "13/05/24 10:45" (the time as `t` gives it: local or UTC).
QString momentText(const QDateTime &t);
// A depth or a step in metres as the windows and lists write it: "30.0",
// "0.5" (no leading zeros, one decimal).
QString metresShown(double metres);

// An archived survey by its id and when it was made: "survey 12 (13/05/24 10:45:07)".
QString archivedSurveyName(qint64 id, const Survey &survey);
