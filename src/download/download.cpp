#include "download.h"

#include "download/exportfiles.h"
#include "memory.h"
#include "pendingexport.h"

#include "core/filetarget.h"
#include "core/headerfields.h"
#include "core/headerfile.h"
#include "core/operator.h"
#include "core/unit.h"
#include "link/port.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

#include <array>
#include <optional>

namespace {

// Why the folder cannot take the export files; empty when it can. Tried by
// creating a file there, which is what the download will do.
QString folderProblem(const QString &folder)
{
    if (folder.isEmpty())
        return QStringLiteral("Attention: choose the download folder first");
    const QFileInfo info(folder);
    if (!info.exists())
        return QStringLiteral("Attention: the folder %1 does not exist").arg(nativePath(folder));
    if (!info.isDir())
        return QStringLiteral("Attention: %1 is not a folder").arg(nativePath(folder));
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".marvolex-XXXXXX")));
    if (!probe.open())
        return QStringLiteral("Attention: the folder %1 cannot be written").arg(nativePath(folder));
    return {};
}

// The block's header into the survey: the ten lines as read and each field
// from its line, a "," in the depth read as ".". False when the unit fell
// silent.
bool readSurveyHeader(Unit &m, Survey &survey, DownloadReport &report)
{
    const std::optional<HeaderLines> read = readHeaderLines(m, survey.block);
    if (!read)
        return false;
    report.skippedHeaderLines = read->skipped;
    for (const HeaderFieldInfo &info : headerFields()) {
        const size_t i = size_t(info.field);
        survey.headerLines[i] = read->lines[i];
        survey.header.fields[i] = read->lines[i].left(info.wireWidth);
    }
    survey.header.fields[BlockHeader::depth].replace(',', '.');
    return true;
}

// The reading lines the depth asks for, each after its own wake-up. False
// when the unit fell silent (reported, and the session ended).
bool readReadings(Unit &m, Survey &survey, DownloadReport &report)
{
    if (report.readingLines > 0)
        m.op().progress(0, report.readingLines);

    SerialSession &s = m.session();
    for (SurveyLine &line : survey.lines) {
        const QString address = memoryAddress(survey.block, 1 + line.index / 16, (line.index % 16) * 16);
        switch (readMemoryLine(m, s.untimedWakeUp(), address, &line.raw, nullptr, &line.missingWhy)) {
        case LineRead::Ok:
            line.missingWhy.clear();
            break;
        case LineRead::Skipped:
            line.raw.clear();
            ++report.skippedReadingLines;
            break;
        case LineRead::NotConnected:
            return false;
        }
        m.op().progress(line.index + 1, report.readingLines);
    }
    return true;
}

QString unwrittenText(const QStringList &paths)
{
    QStringList names;
    for (const QString &path : paths) {
        const QString refused = refusedTarget(path);
        names << (refused.isEmpty() ? nativePath(path) : QStringLiteral("%1 (%2)").arg(nativePath(path), refused));
    }
    return QStringLiteral("Attention: cannot write %1").arg(names.join(QStringLiteral(", ")));
}

// The download ended early: the unit's silence has been reported and the
// session ended; the files of earlier downloads stay as they were.
DownloadReport endedEarly(Unit &m, DownloadReport report)
{
    m.op().progress(0, 0);
    m.op().showExportFile(QString());
    report.outcome = Outcome::NotConnected;
    return report;
}

} // namespace

QString skippedLinesText(const DownloadReport &r)
{
    QString text = QStringLiteral("Attention: the survey is incomplete: %1 of %2 header lines and %3 of %4 "
                                  "reading lines were not read")
                       .arg(r.skippedHeaderLines)
                       .arg(BlockHeader::headerFields)
                       .arg(r.skippedReadingLines)
                       .arg(r.readingLines);
    QStringList depths;
    for (const SurveyLine &l : r.survey.lines)
        if (l.missing())
            depths << QString::number(l.depth, 'f', 1);
    if (!depths.isEmpty())
        text += QStringLiteral("\nMissing depths (m): %1").arg(depths.join(QStringLiteral(", ")));
    if (r.incompleteNames && !r.files.isEmpty()) {
        QStringList names;
        for (const QString &f : r.files)
            names << QFileInfo(f).fileName();
        text += QStringLiteral("\nNothing was replaced; written as %1").arg(names.join(QStringLiteral(", ")));
    }
    return text;
}

DownloadReport download(Unit &m, const DownloadRequest &request, const DownloadStarted &started)
{
    return m.run([&](Exchange &x) {
        DownloadReport report;
        // The request serves the whole download, whatever is clicked during
        // its waits. Nothing goes to the unit for a block without a page, nor
        // for a folder that would not take the files.
        const QString &folder = request.folder;
        const int block = request.block;
        if (block < 1 || block > HeaderFile::records) {
            m.op().alert(text::incorrectBlockNumber);
            report.outcome = Outcome::BadInput;
            return report;
        }
        if (const QString problem = folderProblem(folder); !problem.isEmpty()) {
            m.op().alert(problem);
            report.outcome = Outcome::BadInput;
            return report;
        }

        SerialSession &s = x.open();
        if (started)
            started();
        Survey &survey = report.survey;
        survey.block = block;
        s.begin(request.port);
        survey.port = m.port().device();
        if (!readSurveyHeader(m, survey, report))
            return endedEarly(m, report);
        survey.lines = Survey::expectedLines(survey.header, &survey.linesNeeded);
        survey.linesExpected = int(survey.lines.size());
        report.readingLines = survey.linesExpected;

        // The names a complete download writes; a file there that cannot be
        // replaced stops the download before the readings are asked for.
        const bool headerComplete = report.skippedHeaderLines == 0;
        const QString stem = exportStem(survey.header);
        const ExportNames planned = exportNames(folder, stem, block, headerComplete, true);
        if (const QString failed = PendingExport::probe(planned); !failed.isEmpty()) {
            // Nothing has been written; the earlier files stay.
            x.finish();
            report.unwritten << failed;
            m.op().alert(unwrittenText(report.unwritten));
            report.outcome = Outcome::Incomplete;
            return report;
        }

        m.op().showExportFile(nativePath(planned.header));
        m.op().showExportFile(nativePath(planned.table));
        if (!readReadings(m, survey, report))
            return endedEarly(m, report);

        s.closePort();
        s.pauseAbove(4);
        m.ticker.disable();

        survey.downloadedUtc = QDateTime::currentDateTimeUtc();
        const bool complete = headerComplete && report.skippedReadingLines == 0;
        const ExportNames names = exportNames(folder, stem, block, headerComplete, complete);
        report.incompleteNames = names.incomplete;
        m.op().showExportFile(nativePath(names.table));
        report.replaced = filesOfAnotherSurvey(names, survey.surveyHeaderBytes());
        report.files = PendingExport::write(names, survey.surveyHeaderBytes(), survey.workingFileBytes(),
                                            survey.readingsTableBytes(), &report.unwritten);
        survey.files = report.files;
        if (!report.files.contains(names.header))
            report.replaced = {}; // the earlier files stay as they were

        // The busy caption goes before any message comes up.
        x.finish();
        m.op().showExportFile(QString());
        m.op().progress(0, 0);

        if (!report.unwritten.isEmpty())
            m.op().alert(unwrittenText(report.unwritten));
        if (!complete) {
            m.op().alert(skippedLinesText(report));
            s.failureReported();
        }
        report.outcome = complete && report.unwritten.isEmpty() ? Outcome::Done : Outcome::Incomplete;
        return report;
    });
}
