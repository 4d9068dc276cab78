#pragma once

#include "download/survey.h"

class QSqlQuery;

// The columns of a survey's own row that make its Survey (block, the ten
// header fields, the channel lines, the lines expected and needed), in the
// order readSurveyRow() takes them; each prefixed with `table` ("s.").
QString surveyRowColumns(const QString &table = {});
// Fills `s` from those columns of the current row, starting at `first`.
void readSurveyRow(const QSqlQuery &q, int first, Survey &s);
// How many columns that is.
constexpr int surveyRowColumnCount = 14;
