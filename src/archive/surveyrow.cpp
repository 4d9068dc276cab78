/*
 * Names the columns of a survey's own row and reads them back into a Survey. The two functions
 * must agree on one order: block, the ten header fields, channel lines, lines expected, lines
 * needed. The optional prefix and the `first` offset let these columns sit inside a wider joined
 * query.
 */
#include "surveyrow.h"

#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

QString surveyRowColumns(const QString &table)
{
    static const char *const columns[] = {"block",  "client",      "site",        "tube",
                                          "depth",  "step",        "guides",      "north",
                                          "readout", "survey_date", "survey_time", "channel_lines",
                                          "lines_expected", "lines_needed"};
    // Adding or removing a column here without changing surveyRowColumnCount fails to compile.
    static_assert(std::size(columns) == surveyRowColumnCount);
    QStringList named;
    for (const char *c : columns)
        named << table + QLatin1String(c);
    return named.join(QStringLiteral(", "));
}

void readSurveyRow(const QSqlQuery &q, int first, Survey &s)
{
    s.block = q.value(first).toInt();
    for (int f = 0; f < BlockHeader::headerFields; ++f)
        s.header.fields[size_t(f)] = q.value(first + 1 + f).toString().toLatin1();
    // A NULL channel_lines leaves s.channelLines as it was.
    if (!q.isNull(first + 11))
        s.channelLines = q.value(first + 11).toByteArray();
    s.linesExpected = q.value(first + 12).toInt();
    s.linesNeeded = q.value(first + 13).toInt();
}
