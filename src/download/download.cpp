#include "download.h"

#include "exportfiles.h"
#include "memory.h"
#include "pendingexport.h"

#include "core/blocknumber.h"
#include "core/manager.h"
#include "core/operator.h"
#include "headers/headerfields.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

#include <array>
#include <optional>

namespace {

void processEvents()
{
    QCoreApplication::processEvents();
}

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// Why the folder cannot take the export files; empty when it can. Tried by
// creating a file there, which is what the download will do.
QString folderProblem(const QString &folder)
{
    if (folder.isEmpty())
        return QStringLiteral("Attention: choose the download folder first");
    const QFileInfo info(folder);
    if (!info.exists())
        return QStringLiteral("Attention: the folder %1 does not exist").arg(shown(folder));
    if (!info.isDir())
        return QStringLiteral("Attention: %1 is not a folder").arg(shown(folder));
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".marvolex-XXXXXX")));
    if (!probe.open())
        return QStringLiteral("Attention: the folder %1 cannot be written").arg(shown(folder));
    return {};
}

// The block's header as the export files take it: each field from its line,
// a "," in the depth read as ".". Nothing when the unit fell silent.
std::optional<SurveyHeader> readSurveyHeader(Manager &m, int block, int *skipped)
{
    const std::optional<HeaderLines> lines = readHeaderLines(m, block, skipped);
    if (!lines)
        return std::nullopt;
    SurveyHeader header;
    for (const HeaderFieldInfo &info : headerFields())
        header.fields[size_t(info.field)] = (*lines)[size_t(info.field)].left(info.wireWidth);
    header.fields[BlockHeader::depth].replace(',', '.');
    return header;
}

// The reading lines, line digits 1 to F and offsets 00 to F0, while the depth
// lasts, each after its own wake-up, into the working file. False when the
// unit fell silent (reported, and the session ended).
bool readReadings(Manager &m, int block, const SurveyHeader &header, PendingExport &files,
                  DownloadReport &report)
{
    const bool half = header.halfMetreSteps();
    double depth = leadingValue(QString::fromLatin1(depthForDisplay(header.field(BlockHeader::depth))));
    report.readingLines = readingLinesNeeded(depth, half);
    if (report.readingLines > 0)
        m.op().progress(0, report.readingLines);

    SerialSession &s = m.session();
    for (int index = 0; index < maxReadingLines && depthLeft(depth, half); ++index) {
        const QString address = memoryAddress(block, 1 + index / 16, (index % 16) * 16);
        QByteArray line;
        switch (readMemoryLine(m, s.untimedWakeUp(), address, &line)) {
        case LineRead::Ok:
            files.appendWorking(readingRecord(depth, line, header.fourGuides()));
            break;
        case LineRead::Skipped:
            ++report.skippedReadingLines;
            break;
        case LineRead::NotConnected:
            return false;
        }
        depth -= depthStep(half);
        m.op().progress(index + 1, report.readingLines);
    }
    return true;
}

QString unwrittenText(const QStringList &paths)
{
    QStringList names;
    for (const QString &path : paths)
        names << shown(path);
    return QStringLiteral("Attention: cannot write %1").arg(names.join(QStringLiteral(", ")));
}

// The download ended early: the unit's silence has been reported and the
// session ended; the files of earlier downloads stay as they were. "Ok" stays
// disabled until a folder is confirmed again.
DownloadReport endedEarly(Manager &m, DownloadReport report)
{
    m.op().progress(0, 0);
    m.setBox(Box::Text1, QString());
    report.outcome = Outcome::NotConnected;
    return report;
}

} // namespace

QString skippedLinesText(const DownloadReport &r)
{
    return QStringLiteral("Attention: the survey is incomplete: %1 of %2 header lines and %3 of %4 "
                          "reading lines were not read")
        .arg(r.skippedHeaderLines)
        .arg(BlockHeader::headerFields)
        .arg(r.skippedReadingLines)
        .arg(r.readingLines);
}

DownloadReport downloadData(Manager &m)
{
    DownloadReport report;
    Manager::Exclusive guard(m);
    if (!guard) {
        report.outcome = Outcome::Busy;
        return report;
    }

    // Nothing goes to the unit for a block without a page, nor for a folder
    // that would not take the files.
    const int block = checkDownloadBlockNumber(m);
    if (!block) {
        report.outcome = Outcome::BadInput;
        return report;
    }
    if (const QString problem = folderProblem(m.downloadFolder); !problem.isEmpty()) {
        m.op().alert(problem);
        report.outcome = Outcome::BadInput;
        return report;
    }

    SerialSession &s = m.session();
    s.showBusy();
    m.setDownloadEnabled(false);
    processEvents();

    s.begin(m.portNumber);
    const std::optional<SurveyHeader> header = readSurveyHeader(m, block, &report.skippedHeaderLines);
    if (!header)
        return endedEarly(m, report);

    PendingExport files(m.downloadFolder, exportStem(*header));
    if (const QString failed = files.open(); !failed.isEmpty()) {
        // Nothing has been written; the earlier files stay.
        s.end();
        m.setDownloadEnabled(true);
        report.unwritten << failed;
        m.op().alert(unwrittenText(report.unwritten));
        report.outcome = Outcome::Incomplete;
        return report;
    }

    m.setBox(Box::Text1, shown(files.headerPath()));
    files.writeHeader(surveyHeaderFile(*header));

    m.setBox(Box::Text1, shown(files.tablePath()));
    files.appendWorking(workingFileStart());
    if (!readReadings(m, block, *header, files, report))
        return endedEarly(m, report);

    s.closePort();
    m.setDownloadEnabled(true);
    processEvents();
    s.pauseAbove(4);
    m.ticker.disable();

    m.setBox(Box::Text1, shown(files.tablePath()));
    files.writeTable();
    report.files = files.commit(&report.unwritten);

    s.hideBusy();
    processEvents();
    m.setBox(Box::Text1, QString());
    m.op().progress(0, 0);
    processEvents();

    if (!report.unwritten.isEmpty())
        m.op().alert(unwrittenText(report.unwritten));
    if (report.skippedHeaderLines + report.skippedReadingLines > 0)
        m.op().alert(skippedLinesText(report));
    const bool complete = report.unwritten.isEmpty() && report.skippedHeaderLines == 0
        && report.skippedReadingLines == 0;
    report.outcome = complete ? Outcome::Done : Outcome::Incomplete;
    return report;
}

void stepDownloadBlock(Manager &m, int delta)
{
    m.downloadBlock = qBound(1, m.downloadBlock + delta, 30);
    m.setBox(Box::numblocco, twoDigits(m.downloadBlock));
}

int checkDownloadBlockNumber(Manager &m)
{
    return checkedBlockNumber(m, Box::numblocco);
}
