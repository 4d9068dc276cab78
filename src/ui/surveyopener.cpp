#include "surveyopener.h"

#include "screenfit.h"
#include "surveyview.h"
#include "tubewindow.h"

#include "archive/archive.h"
#include "archive/importfiles.h"
#include "core/operator.h"
#include "survey/csv.h"
#include "survey/headertext.h"

SurveyView *openSurveyView(const Survey &survey, Archive *archive, qint64 id, QWidget *parent)
{
    auto *view = new SurveyView(survey, parent);
    view->setWindowFlag(Qt::Window);
    if (archive && archive->isOpen()) {
        const TubeKey tube = TubeKey::of(survey);
        const auto baseId = archive->baselineFor(tube);
        if (baseId && *baseId != id) {
            if (const auto base = archive->load(*baseId)) {
                Comparison cmp = compareSurveys(survey, *base, archive->probeConstant(tube));
                withTubeOf(*archive, cmp, id, survey, *baseId);
                view->setComparison(cmp, archivedSurveyName(*baseId, *base));
            }
        } else if (baseId) {
            view->setIsBaseline(archivedSurveyName(*baseId, survey));
        }
        if (id)
            view->setTubeOpener([archive, id, view] { openTubeWindow(*archive, id, nullptr, view); });
    }
    bringForward(view);
    return view;
}

SurveyView *openArchivedSurvey(Archive &archive, qint64 id, Operator &op, QWidget *parent)
{
    const auto survey = archive.load(id);
    if (!survey) {
        op.alert(QStringLiteral("Attention: ") + archive.error());
        return nullptr;
    }
    return openSurveyView(*survey, &archive, id, parent);
}

std::optional<Survey> readSurveyFile(const QString &path, QString *error)
{
    if (path.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive))
        return readSurveyCsv(path, error);
    return readExportFiles(path, error);
}
