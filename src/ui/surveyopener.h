#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

class Archive;
class Operator;
class QWidget;
class SurveyView;
struct Survey;

// Opens the "Survey" window on a survey, compared with its tube's baseline
// (and probe constant) when the archive has one that is not this survey.
// `id` is the survey's own id in the archive, 0 when it is not there. The
// window is its own, on top of `parent`, and goes when closed.
SurveyView *openSurveyView(const Survey &survey, Archive *archive, qint64 id, QWidget *parent);

// The same for an archived survey; nothing after a message when it cannot be
// loaded.
SurveyView *openArchivedSurvey(Archive &archive, qint64 id, Operator &op, QWidget *parent);

// A survey from a file: a readings table ("...num.dat", or any of a
// download's export files) or a CSV file written earlier. Nothing when it
// does not read, with the file and the line in *error.
std::optional<Survey> readSurveyFile(const QString &path, QString *error);
