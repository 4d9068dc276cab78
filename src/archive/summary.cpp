/*
 * Turns archive entries and surveys into text: one list line, the cells of the Surveys window, and
 * a summary of many lines. The list line and the summary pass names through printable. Dates and
 * times kept as six digits are split into pairs, and depths kept in tenths of a metre are turned
 * into metres.
 */
#include "summary.h"

#include "core/filetarget.h"
#include "survey/headertext.h"

#include <QDateTime>
#include <QDir>

QString printable(QString t)
{
    // Replaces the C0 controls (tab and newline among them), DEL and the C1 range 0x80 to 0x9F
    // with '?'; every other character stays as it is.
    for (QChar &c : t)
        if (c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() <= 0x9F))
            c = u'?';
    return t;
}

namespace {

QString pairs(const QString &t, QChar sep)
{
    // Six digits in three pairs: "240513" with '/' gives "24/05/13"; shorter text gives shorter or
    // empty pieces, since mid past the end is empty.
    return t.mid(0, 2) + sep + t.mid(2, 2) + sep + t.mid(4, 2);
}

} // namespace

QString surveyFlags(const ArchiveEntry &e)
{
    QStringList flags;
    if (!e.complete)
        flags << QStringLiteral("incomplete");
    if (e.imported)
        flags << QStringLiteral("imported");
    if (e.downloads > 1)
        flags << QStringLiteral("%1 downloads").arg(e.downloads);
    return flags.join(u' ');
}

QString surveyListLine(const ArchiveEntry &e)
{
    // The id is right-aligned in five places; names, date and time go through printable, and the
    // line counts are written as numbers.
    QString line = QStringLiteral("%1  %2  %3  %4  %5 %6  %7/%8 lines")
                       .arg(e.id, 5)
                       .arg(printable(e.client), printable(e.site), printable(e.tube),
                            printable(pairs(e.date, u'/')), printable(pairs(e.time, u':')))
                       .arg(e.linesRead)
                       .arg(e.linesExpected);
    const QString flags = surveyFlags(e);
    if (!flags.isEmpty())
        line += QStringLiteral("  ") + flags;
    return line;
}

QString surveySummary(const Survey &s, const ArchiveEntry &e)
{
    // The header as the survey header file gives it, without its blank lines.
    QStringList lines;
    const QByteArray header = s.surveyHeaderBytes();
    // Each fixed-size header line loses its last two bytes and its trailing blanks; a partial line
    // at the end is skipped, and a line left empty adds nothing.
    for (qsizetype at = 0; at + ExportHeaderLine::size <= header.size(); at += ExportHeaderLine::size) {
        QString text = printable(QString::fromLatin1(header.mid(at, ExportHeaderLine::size - 2)));
        while (text.endsWith(u' '))
            text.chop(1);
        if (!text.isEmpty())
            lines << text;
    }
    lines << QString();
    lines << QStringLiteral("Survey: %1").arg(e.id);
    // A block of 0 is shown as not known.
    lines << (s.block ? QStringLiteral("Block: %1").arg(s.block) : QStringLiteral("Block: not known (imported)"));
    lines << QStringLiteral("Lines read: %1 of %2").arg(s.linesRead()).arg(s.linesExpected);
    if (s.linesNeeded > s.linesExpected)
        lines << QStringLiteral("The depth needs %1 lines; the block holds %2").arg(s.linesNeeded).arg(s.linesExpected);
    int headerMissing = 0;
    for (const QByteArray &h : s.headerLines)
        headerMissing += h.isEmpty() ? 1 : 0;
    // Header lines that were not read are reported only for surveys that were not imported.
    if (!e.imported && headerMissing)
        lines << QStringLiteral("Header lines not read: %1 of 10").arg(headerMissing);
    // One line for each missing reading, its depth given to one decimal, as in 50.5.
    for (const SurveyLine &l : s.lines)
        if (l.missing())
            lines << QStringLiteral("Missing at %1 m: %2").arg(QString::number(l.depth, 'f', 1), printable(l.missingWhy));
    // A survey never downloaded has an invalid time and gets no line here.
    if (e.lastDownloadedUtc.isValid())
        lines << QStringLiteral("Downloaded: %1 (%2 UTC)")
                     .arg(momentText(e.lastDownloadedUtc.toLocalTime()), momentText(e.lastDownloadedUtc.toUTC()));
    if (e.downloads > 1)
        lines << QStringLiteral("Downloads: %1").arg(e.downloads);
    if (!s.port.isEmpty())
        lines << QStringLiteral("Port: %1").arg(shownPath(s.port));
    for (const QString &f : s.files)
        lines << QStringLiteral("File: %1").arg(shownPath(f));
    return lines.join(u'\n');
}

namespace {

// The query's "2024-05-13 10:45:07" as every window writes a moment,
// "13/05/24 10:45".
QString listedMoment(const QString &local)
{
    const QDateTime t = QDateTime::fromString(local, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return t.isValid() ? momentText(t) : local;
}

// The header's "0505" as every window writes a depth, "50.5".
QString listedDepth(const QString &tenths)
{
    bool ok = false;
    const int n = tenths.trimmed().toInt(&ok);
    // A number in tenths: "0505" reads as 505 and is shown as 50.5; text that does not read as a
    // number is split after its third character instead.
    return ok ? metresShown(n / 10.0) : tenths.mid(0, 3) + u'.' + tenths.mid(3, 1);
}

} // namespace

QStringList surveyListCells(const ArchiveEntry &e)
{
    QString flags;
    if (!e.complete)
        flags += QStringLiteral("incomplete ");
    if (e.imported)
        flags += QStringLiteral("imported ");
    if (e.baseline)
        flags += QStringLiteral("baseline ");
    if (e.downloads > 1)
        flags += QStringLiteral("%1 downloads").arg(e.downloads);
    // Each flag is added with a trailing blank; the last blank is cut, so "incomplete " shows as
    // "incomplete".
    while (flags.endsWith(u' '))
        flags.chop(1);
    // The cells follow listColumns. Step "0" means 0.5 m and any other value 1 m, and guides "4"
    // means four and any other value two. The date and time are split here, without printable.
    return {QString::number(e.id),
            e.client,
            e.site,
            e.tube,
            e.readout,
            e.date.mid(0, 2) + u'/' + e.date.mid(2, 2) + u'/' + e.date.mid(4, 2),
            e.time.mid(0, 2) + u':' + e.time.mid(2, 2) + u':' + e.time.mid(4, 2),
            listedMoment(e.downloadedLocal),
            listedDepth(e.depth),
            e.step == QLatin1String("0") ? QStringLiteral("0.5") : QStringLiteral("1"),
            e.guides == QLatin1String("4") ? QStringLiteral("4") : QStringLiteral("2"),
            QStringLiteral("%1/%2").arg(e.linesRead).arg(e.linesExpected),
            flags};
}
