#pragma once

class QWidget;
class SurveyView;
struct Survey;

// Opens the "Survey" window on a survey: its own window, on top of
// `parent`, gone when closed.
SurveyView *openSurveyView(const Survey &survey, QWidget *parent);
