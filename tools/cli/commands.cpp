#include "commands.h"

#include "arguments.h"
#include "archivecommands.h"
#include "clioperator.h"
#include "commandtable.h"
#include "terminal.h"

#include "archive/archive.h"
#include "archive/archivedownload.h"
#include "core/manager.h"
#include "core/operator.h"
#include "download/download.h"
#include "download/readback.h"
#include "headers/editorio.h"
#include "core/headerfields.h"
#include "headers/headerfileerrors.h"
#include "headers/programming.h"
#include "reset/reset.h"
#include "settings/settings.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTime>


namespace {


int statusOf(Outcome outcome)
{
    switch (outcome) {
    case Outcome::Done:
        return status::done;
    case Outcome::BadInput:
        return status::badInput;
    case Outcome::Cancelled:
        return status::cancelled;
    case Outcome::NotConnected:
    case Outcome::Incomplete:
    case Outcome::Busy:
        break;
    }
    return status::notConnected;
}

// The block number as the window's block numbers are checked, but stricter:
// the editor holds two characters and would cut "100" to "10", so only a whole
// number 1 to 30 passes. 0 after the window's message otherwise.
int blockArgument(CliOperator &op, const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) {
        op.alert(text::insertBlockNumber);
        return 0;
    }
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,9}$"));
    const int n = digits.match(t).hasMatch() ? t.toInt() : 0;
    if (n < 1 || n > HeaderFile::records) {
        op.alert(text::incorrectBlockNumber);
        return 0;
    }
    return n;
}

// ---- printing headers ----

// A record as the editor would show it after loading it: each field cut to
// what the editor shows.
QStringList fieldsOf(const BlockHeader &h)
{
    QStringList fields;
    for (const HeaderFieldInfo &info : headerFields())
        fields << h.text(info.field).left(info.shownWidth);
    return fields;
}

// One row per block: "block" then the ten fields, columns two blanks apart.
// Values keep their blanks ("T   "); only the end of each line is trimmed.
void printTable(const QList<QPair<int, QStringList>> &rows)
{
    QStringList names = QStringList{QStringLiteral("block")} + headerFieldNames();
    QList<int> widths;
    for (const QString &n : names)
        widths << int(n.size());
    QList<QStringList> lines{names};
    for (const auto &[block, fields] : rows) {
        QStringList cells = QStringList{twoDigits(block)} + fields;
        for (int i = 0; i < cells.size(); ++i)
            widths[i] = qMax(widths[i], int(cells[i].size()));
        lines << cells;
    }
    QString text;
    for (const QStringList &cells : lines) {
        QString line;
        for (int i = 0; i < cells.size(); ++i)
            line += cells[i].leftJustified(widths[i]) + QStringLiteral("  ");
        while (line.endsWith(u' '))
            line.chop(1);
        text += line + u'\n';
    }
    terminal::out(text);
}

// The header file's 30 records as a table; false when one cannot be read.
bool printHeaderFile(Manager &m, CliOperator &op)
{
    QList<QPair<int, QStringList>> rows;
    bool all = true;
    for (int n = 1; n <= HeaderFile::records; ++n) {
        BlockHeader h;
        if (m.headerFile.read(n, h)) {
            rows.append({n, fieldsOf(h)});
        } else {
            op.error(QStringLiteral("Attention: record %1 of the header file %2 cannot be read")
                         .arg(n).arg(QDir::toNativeSeparators(m.headerFile.path())));
            all = false;
        }
    }
    printTable(rows);
    return all;
}

// Every record can be read: an operation that saves the editor into the file
// must not write what a failed read left in the editor.
bool headerFileComplete(Manager &m, CliOperator &op)
{
    if (allHeaderRecordsReadable(m))
        return true;
    op.error(QStringLiteral("Attention: the header file %1 cannot be read; nothing was sent")
                 .arg(QDir::toNativeSeparators(m.headerFile.path())));
    return false;
}

} // namespace

// ---- the commands ----

namespace cmd {

int download(CliContext &c, const QStringList &args)
{
    Manager &m = c.m;
    CliOperator &op = c.op;
    const int n = blockArgument(op, args[0]);
    if (!n)
        return status::badInput;
    const QString folder = QDir::cleanPath(QDir::current().absoluteFilePath(args[1]));
    if (!QDir().mkpath(folder)) {
        op.error(QStringLiteral("Attention: the folder %1 cannot be created")
                     .arg(QDir::toNativeSeparators(folder)));
        return status::badInput;
    }
    // A download with skipped lines or files that could not be put in place
    // says so itself, with the counts, and ends Incomplete.
    const DownloadReport report = ::download(m, {n, folder, m.portNumber});
    QString files;
    for (const QString &f : report.files)
        files += QDir::toNativeSeparators(f) + u'\n';
    terminal::out(files);
    int result = statusOf(report.outcome);

    // The survey into the archive, the files being written whatever happens
    // there; the last line says which survey of the archive it is.
    if (worthArchiving(report.survey)) {
        Archive archive;
        archive.open(archivePath(c));
        if (const auto stored = archiveDownload(archive, report.survey, op))
            terminal::out(archivedText(*stored) + u'\n');
        else if (result == status::done)
            result = status::badInput;
        // The files of the tube's earlier survey went: where it remains.
        if (report.replaced.any()) {
            terminal::out(replacedText(report.replaced, keepReplaced(archive, report.replaced)) + u'\n');
        }
    }
    return result;
}

int readBlock(CliContext &c, const QStringList &args)
{
    Manager &m = c.m;
    CliOperator &op = c.op;
    const int n = blockArgument(op, args[0]);
    if (!n)
        return status::badInput;
    const Outcome outcome = ::readBlock(m, n);
    if (outcome == Outcome::Done || outcome == Outcome::Incomplete) {
        const QStringList fields = headerEditorTexts(m);
        const QStringList fieldNames = headerFieldNames();
        QString text;
        for (int i = 0; i < fields.size(); ++i)
            text += fieldNames[i] + QStringLiteral(": ") + fields[i] + u'\n';
        terminal::out(text);
    }
    return statusOf(outcome);
}

int readAll(CliContext &c, const QStringList &)
{
    Manager &m = c.m;
    CliOperator &op = c.op;
    const Outcome outcome = ::readAllBlocks(m);
    if (outcome != Outcome::Done && outcome != Outcome::Incomplete)
        return statusOf(outcome);
    if (!printHeaderFile(m, op))
        return status::badInput;
    return statusOf(outcome);
}

int setBlock(CliContext &c, const QStringList &args)
{
    Manager &m = c.m;
    CliOperator &op = c.op;
    const int n = blockArgument(op, args[0]);
    if (!n)
        return status::badInput;
    if (!headerFileComplete(m, op))
        return status::badInput;
    showBlock(m, n);
    return statusOf(::setBlock(m));
}

int setAll(CliContext &c, const QStringList &)
{
    Manager &m = c.m;
    CliOperator &op = c.op;
    if (!headerFileComplete(m, op))
        return status::badInput;
    return statusOf(::setAll(m));
}

int resetBlock(CliContext &c, const QStringList &args)
{
    Manager &m = c.m;
    CliOperator &op = c.op;
    const int n = blockArgument(op, args[0]);
    if (!n)
        return status::badInput;
    showBlock(m, n);
    return statusOf(::resetBlock(m));
}

int totalReset(CliContext &c, const QStringList &)
{
    Manager &m = c.m;
    return statusOf(::totalReset(m));
}

int readClock(CliContext &c, const QStringList &)
{
    const ClockRead read = readUnitClock(c.m);
    if (read.outcome == Outcome::Done)
        terminal::out(QStringLiteral("date: %1\ntime: %2\n").arg(read.clock.dateText(), read.clock.timeText()));
    return statusOf(read.outcome);
}

int writeClock(CliContext &c, const QStringList &args)
{
    CliOperator &op = c.op;
    const QString value = args[0].trimmed();
    if (value.compare(QLatin1String("now"), Qt::CaseInsensitive) == 0)
        return statusOf(writeUnitClock(c.m, ClockSetting::fromDateTime(QDateTime::currentDateTime())));
    // The six fields go out as given; a typing slip would set the unit's
    // clock to a day that does not exist, so the value must be one.
    const std::optional<ClockSetting> clock = ClockSetting::fromWire(value);
    if (!clock) {
        op.error(QStringLiteral("Attention: Incorrect clock value \"%1\": "
                                "write-clock takes YYMMDDhhmmss or now").arg(args[0]));
        return status::badInput;
    }
    return statusOf(writeUnitClock(c.m, *clock));
}

int writeDelay(CliContext &c, const QStringList &args)
{
    // Taken as the delay field takes what is typed: its filter wipes what is
    // not a delay.
    return statusOf(::writeDelay(c.m, Delay::fromText(args[0])));
}

int resetGz(CliContext &c, const QStringList &)
{
    Manager &m = c.m;
    CliOperator &op = c.op;
    if (!headerFileComplete(m, op))
        return status::badInput;
    return statusOf(::resetZeroGain(m));
}

int headers(CliContext &c, const QStringList &)
{
    Manager &m = c.m;
    CliOperator &op = c.op;
    return printHeaderFile(m, op) ? status::done : status::badInput;
}

} // namespace cmd
