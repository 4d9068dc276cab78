/*
 * Opens survey windows and reads surveys from files. openSurveyView builds a SurveyView and, given
 * an open archive, asks TubeSettingsStore for the tube's baseline. A different survey as baseline
 * is loaded and compared using the tube's probe constant; the survey being its own baseline only
 * sets a note. openArchivedSurvey loads a survey by id and hands it to openSurveyView.
 * readSurveyFile chooses the CSV reader or the export-file reader by the path's suffix.
 */
#include "surveyopener.h"

#include "screenfit.h"
#include "surveyview.h"
#include "tubewindow.h"

#include "archive/archive.h"
#include "archive/importfiles.h"
#include "archive/surveystore.h"
#include "archive/tubestore.h"
#include "core/operator.h"
#include "survey/csv.h"
#include "survey/headertext.h"

SurveyView *openSurveyView(const Survey &survey, Archive *archive, qint64 id, QWidget *parent)
{
    auto *view = new SurveyView(survey, parent);
    // Qt::Window makes the view a top-level window of its own even though it has a parent.
    view->setWindowFlag(Qt::Window);
    if (archive && archive->isOpen()) {
        const TubeKey tube = TubeKey::of(survey);
        // The comparison is left out when the archive cannot tell the
        // baseline, load it or tell the tube's K.
        TubeSettingsStore settings(*archive);
        // A failed lookup and a tube with no baseline both end up as an empty optional here, so
        // either one skips the comparison.
        const auto baseId = settings.baselineFor(tube).optional().value_or(std::nullopt);
        // A baseline with another id gives a comparison; the same id means this survey is its own
        // baseline.
        if (baseId && *baseId != id) {
            const auto base = SurveyStore(*archive).load(*baseId);
            const auto k = settings.probeConstant(tube);
            if (base && k) {
                Comparison cmp = compareSurveys(survey, *base, *k);
                withTubeOf(*archive, cmp, id, survey, *baseId);
                view->setComparison(cmp, archivedSurveyName(*baseId, *base));
            }
        } else if (baseId) {
            view->setIsBaseline(archivedSurveyName(*baseId, survey));
        }
        // Without an archive id there is no tube to open, so no Tube button is added.
        if (id)
            view->setTubeOpener([archive, id, view] { openTubeWindow(*archive, id, nullptr, view); });
    }
    bringForward(view);
    return view;
}

SurveyView *openArchivedSurvey(Archive &archive, qint64 id, Operator &op, QWidget *parent)
{
    const auto survey = SurveyStore(archive).load(id);
    if (!survey) {
        op.alert(QStringLiteral("Attention: ") + survey.error().sentence);
        return nullptr;
    }
    return openSurveyView(*survey, &archive, id, parent);
}

std::optional<Survey> readSurveyFile(const QString &path, QString *error)
{
    // The suffix test ignores case, so "x.CSV" also goes to the CSV reader; any other path is read
    // as export files.
    if (path.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive))
        return readSurveyCsv(path, error);
    auto s = readExportFiles(path);
    if (!s) {
        *error = s.error().sentence;
        return std::nullopt;
    }
    return std::move(*s);
}
