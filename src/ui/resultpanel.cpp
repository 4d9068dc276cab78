#include "resultpanel.h"

#include "mainbuttons.h"

#include "download/download.h"
#include "keep/keepdownload.h"
#include "survey/quality.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>

#include <algorithm>

ResultPanel::ResultPanel(QObject *parent) : QObject(parent) {}

ResultPanel::~ResultPanel() = default;

void ResultPanel::place(QGridLayout *g, int &row, MainButtons &buttons, QWidget *parent)
{
    m_showSurvey = buttons.make(MainButton::showSurvey, QStringLiteral("Show survey"), parent);
    m_showSurvey->hide();
    g->addWidget(m_showSurvey, row++, 2, Qt::AlignLeft);
    m_verdict = new QLabel(parent);
    m_verdict->setObjectName(QStringLiteral("downloadVerdict"));
    m_verdict->setWordWrap(true);
    m_verdict->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_verdict->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The verdict takes the room left under it, so that a wrapped verdict
    // shows whole.
    g->setRowStretch(row, 1);
    g->addWidget(m_verdict, row++, 0, 1, 4);
}

void ResultPanel::show(const DownloadReport &r)
{
    // A download that read nothing of the block leaves no survey to show.
    const bool readSome = std::any_of(r.survey.headerLines.begin(), r.survey.headerLines.end(),
                                      [](const QByteArray &l) { return !l.isEmpty(); });
    if (!readSome) {
        m_lastSurvey.reset();
        m_verdict->clear();
        m_showSurvey->hide();
        return;
    }
    m_lastSurvey = std::make_unique<Survey>(r.survey);
    m_lastSurveyId = 0; // until the archive has kept it
    m_verdict->setText(verdict(*m_lastSurvey, checkSurvey(*m_lastSurvey)));
    m_showSurvey->show();
    // On a small screen the page scrolls: the result is brought into view.
    if (m_page) {
        m_page->ensureWidgetVisible(m_verdict, 0, 4);
        m_page->ensureWidgetVisible(m_showSurvey, 0, 4);
    }
}

bool ResultPanel::hasVerdict() const
{
    return !m_verdict->text().isEmpty();
}

void ResultPanel::setVerdict(const QString &text)
{
    m_verdict->setText(text);
}

void ResultPanel::showKept(const KeptDownload &k)
{
    if (!k.worthKeeping)
        return;
    if (k.archived) {
        m_lastSurveyId = k.archived->id;
        // The tube's state, when its engineer has set a baseline and a level.
        if (!k.tubeVerdict.isEmpty() && !m_verdict->text().isEmpty())
            m_verdict->setText(m_verdict->text() + QStringLiteral("; ") + k.tubeVerdict);
    }
    // The files of the tube's earlier survey went: where it remains.
    if (k.download.replaced.any() && m_lastSurvey)
        m_verdict->setText(m_verdict->text() + u'\n' + k.replacedText());
}

void ResultPanel::clearUnless(int block)
{
    // Another block number: the verdict and "Show survey" of the block
    // downloaded before no longer answer to what the tab shows.
    if (!m_lastSurvey || block == m_lastSurvey->block)
        return;
    clear();
}

void ResultPanel::clear()
{
    m_lastSurvey.reset();
    m_lastSurveyId = 0;
    m_verdict->clear();
    m_showSurvey->hide();
}
