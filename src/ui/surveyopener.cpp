#include "surveyopener.h"

#include "surveyview.h"

SurveyView *openSurveyView(const Survey &survey, QWidget *parent)
{
    auto *view = new SurveyView(survey, parent);
    view->setWindowFlag(Qt::Window);
    view->show();
    view->raise();
    view->activateWindow();
    return view;
}
