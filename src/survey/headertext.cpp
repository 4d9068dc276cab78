/*
 * Turns a survey's header fields into the texts the operator reads: captioned items, a one-line
 * title, the download time and an archived survey's name. Text fields go through field(), which
 * trims them and shows "?" for a blank. Date and time are cut into pairs of digits with "/" or
 * ":".
 */
#include "headertext.h"

#include <QLocale>

namespace {

using F = BlockHeader::Field;

QString field(const Survey &s, F f)
{
    const QString t = s.headerText(f).trimmed();
    return t.isEmpty() ? QStringLiteral("?") : t;
}

// "130524" as "13/05/24"; anything else as it is.
QString pairs(const QString &t, QChar sep)
{
    if (t.size() < 6)
        return t;
    return t.left(2) + sep + t.mid(2, 2) + sep + t.mid(4, 2);
}

} // namespace

QList<HeaderItem> headerItems(const Survey &s)
{
    // "?" only when the raw header field is empty, otherwise the value in metres with one decimal.
    const QString step = s.header.value(F::step).isEmpty()
        ? QStringLiteral("?")
        : QStringLiteral("%1 m").arg(s.step(), 0, 'f', 1);
    const QString depth = s.header.value(F::depth).isEmpty()
        ? QStringLiteral("?")
        : QStringLiteral("%1 m").arg(s.depth(), 0, 'f', 1);
    return {
        {QStringLiteral("Client"), field(s, F::client)},
        {QStringLiteral("Site"), field(s, F::site)},
        {QStringLiteral("Tube"), field(s, F::tubeNo)},
        {QStringLiteral("Readout"), field(s, F::readoutNo)},
        {QStringLiteral("Date"), pairs(field(s, F::date), u'/')},
        {QStringLiteral("Time"), pairs(field(s, F::time), u':')},
        {QStringLiteral("Depth"), depth},
        {QStringLiteral("Step"), step},
        {QStringLiteral("Guides"), field(s, F::guidesNo) == QStringLiteral("?") ? QStringLiteral("?")
                                                                            : (s.fourGuides() ? QStringLiteral("4") : QStringLiteral("2"))},
        {QStringLiteral("North"), field(s, F::north)},
    };
}

QString surveyTitle(const Survey &s)
{
    return QStringLiteral("%1, %2, tube %3, readout %4")
        .arg(field(s, F::client), field(s, F::site), field(s, F::tubeNo), field(s, F::readoutNo));
}

QString downloadedText(const Survey &s)
{
    if (!s.downloadedUtc.isValid())
        return QStringLiteral("not known");
    // The survey's own form (13/05/24), so that a page shows one date format.
    return momentText(s.downloadedUtc.toLocalTime());
}

QString momentText(const QDateTime &t)
{
    return t.toString(QStringLiteral("dd/MM/yy hh:mm"));
}

QString metresShown(double metres)
{
    return QString::number(metres, 'f', 1);
}

QString archivedSurveyName(qint64 id, const Survey &s)
{
    return QStringLiteral("survey %1 (%2 %3)")
        .arg(id)
        .arg(pairs(field(s, F::date), u'/'), pairs(field(s, F::time), u':'));
}
