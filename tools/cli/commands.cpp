#include "commands.h"

#include "arguments.h"
#include "archivecommands.h"
#include "statealert.h"
#include "clioperator.h"
#include "commandtable.h"
#include "terminal.h"

#include "archive/archive.h"
#include "archive/archivedownload.h"
#include "core/headerfields.h"
#include "core/headerfile.h"
#include "core/operator.h"
#include "core/unit.h"
#include "download/download.h"
#include "download/readback.h"
#include "headers/headerfileerrors.h"
#include "headers/programming.h"
#include "keep/keepdownload.h"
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
// the window's box holds two characters and would cut "100" to "10", so only
// a whole number 1 to 30 passes. 0 after the window's message otherwise.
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

// A record as the window's editor shows it: each field cut to what the
// editor shows.
QStringList fieldsOf(const BlockHeader &h)
{
    QStringList fields;
    for (const HeaderFieldInfo &info : headerFields())
        fields << shownText(h, info);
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
bool printHeaderFile(const HeaderFile &headerFile, CliOperator &op)
{
    QList<QPair<int, QStringList>> rows;
    bool all = true;
    for (int n = 1; n <= HeaderFile::records; ++n) {
        BlockHeader h;
        if (headerFile.read(n, h)) {
            rows.append({n, fieldsOf(h)});
        } else {
            op.error(QStringLiteral("Attention: record %1 of the header file %2 cannot be read")
                         .arg(n).arg(QDir::toNativeSeparators(headerFile.path())));
            all = false;
        }
    }
    printTable(rows);
    return all;
}

// Every record can be read: a programming run must not send what a failed
// read would leave of a record.
bool headerFileComplete(const HeaderFile &headerFile, CliOperator &op)
{
    if (allHeaderRecordsReadable(headerFile))
        return true;
    op.error(QStringLiteral("Attention: the header file %1 cannot be read; nothing was sent")
                 .arg(QDir::toNativeSeparators(headerFile.path())));
    return false;
}

// Record n as it stands once the window's editor has shown it and stored it
// back (each field cut to what the editor shows), as the window's programming
// buttons leave it; the header file's message when it cannot be written.
bool storeShown(const HeaderFile &headerFile, CliOperator &op, int n, const BlockHeader &shown)
{
    if (headerFile.write(n, shown))
        return true;
    reportHeaderFileUnwritable(headerFile, op);
    return false;
}

// Record n, or blanks when it cannot be read.
BlockHeader recordOrBlank(const HeaderFile &headerFile, int n)
{
    BlockHeader h;
    headerFile.read(n, h);
    return h;
}

} // namespace

// ---- the commands ----

namespace cmd {

int download(CliContext &c, const QStringList &args)
{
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
    // says so itself, with the counts, and ends Incomplete. The survey goes
    // into the archive, the files being written whatever happens there.
    Archive archive;
    const KeptDownload kept = downloadAndKeep(c.unit, {n, folder, c.unit.portNumber}, [&]() -> Archive & {
        archive.open(archivePath(c));
        return archive;
    });
    QString files;
    for (const QString &f : kept.download.files)
        files += QDir::toNativeSeparators(f) + u'\n';
    terminal::out(files);
    int result = statusOf(kept.download.outcome);
    if (kept.worthKeeping) {
        // The last line says which survey of the archive it is.
        if (kept.archived) {
            terminal::out(archivedText(*kept.archived) + u'\n');
            // The tube's state changed with it: the state-change command.
            alertStateChanges(c, archive, {TubeKey::of(kept.download.survey)});
        } else if (result == status::done) {
            result = status::badInput;
        }
        // The files of the tube's earlier survey went: where it remains.
        if (kept.download.replaced.any())
            terminal::out(kept.replacedText() + u'\n');
    }
    return result;
}

int readBlock(CliContext &c, const QStringList &args)
{
    const int n = blockArgument(c.op, args[0]);
    if (!n)
        return status::badInput;
    const HeaderRead read = readBlockHeader(c.unit, n);
    if (read.outcome == Outcome::Done || read.outcome == Outcome::Incomplete) {
        // Each field as the window's editor shows it; a line that was
        // skipped leaves its field empty.
        QString text;
        for (const HeaderFieldInfo &info : headerFields())
            text += QString::fromLatin1(info.name) + QStringLiteral(": ")
                + bytesToText(read.header.fields[size_t(info.field)]).left(info.shownWidth) + u'\n';
        terminal::out(text);
    }
    return statusOf(read.outcome);
}

int readAll(CliContext &c, const QStringList &)
{
    // Each block's header into its record, with the channel values of
    // record 1 as the window's editor holds them after its start.
    const BlockHeader channels = shownHeader(recordOrBlank(c.headerFile, 1));
    bool unwritable = false;
    ReadAllSteps steps;
    steps.keep = [&c, &channels, &unwritable](int n, const UnitHeader &h) {
        unwritable = !c.headerFile.write(n, h.shown(channels));
        return !unwritable;
    };
    const HeadersRead read = readAllHeaders(c.unit, steps);
    if (unwritable)
        reportHeaderFileUnwritable(c.headerFile, c.op);
    if (read.outcome != Outcome::Done && read.outcome != Outcome::Incomplete)
        return statusOf(read.outcome);
    if (!printHeaderFile(c.headerFile, c.op))
        return status::badInput;
    return statusOf(read.outcome);
}

int setBlock(CliContext &c, const QStringList &args)
{
    const int n = blockArgument(c.op, args[0]);
    if (!n)
        return status::badInput;
    if (!headerFileComplete(c.headerFile, c.op))
        return status::badInput;
    const BlockHeader shown = shownHeader(recordOrBlank(c.headerFile, n));
    if (!storeShown(c.headerFile, c.op, n, shown))
        return status::badInput;
    return statusOf(programBlock(c.unit, n, shown).outcome);
}

int setAll(CliContext &c, const QStringList &)
{
    if (!headerFileComplete(c.headerFile, c.op))
        return status::badInput;
    bool unreadable = false;
    bool unwritable = false;
    const Programmed p = programAllBlocks(
        c.unit,
        [&c, &unreadable](int k) -> std::optional<BlockHeader> {
            BlockHeader h;
            if (c.headerFile.read(k, h))
                return h;
            unreadable = true;
            return std::nullopt;
        },
        [&c, &unwritable] {
            // Record 1's header fields as the window's editor shows them,
            // as the window stores them before the run.
            BlockHeader first = recordOrBlank(c.headerFile, 1);
            const BlockHeader shown = shownHeader(first);
            for (const HeaderFieldInfo &info : headerFields())
                first.setValue(info.field, shown.value(info.field));
            unwritable = !c.headerFile.write(1, first);
            return !unwritable;
        });
    if (unwritable)
        reportHeaderFileUnwritable(c.headerFile, c.op);
    if (unreadable)
        reportHeaderFileUnreadable(c.headerFile, c.op);
    return statusOf(p.outcome);
}

int resetBlock(CliContext &c, const QStringList &args)
{
    const int n = blockArgument(c.op, args[0]);
    if (!n)
        return status::badInput;
    return statusOf(::resetBlock(c.unit, c.headerFile, n).outcome);
}

int totalReset(CliContext &c, const QStringList &)
{
    return statusOf(::totalReset(c.unit, c.headerFile).outcome);
}

int readClock(CliContext &c, const QStringList &)
{
    const ClockRead read = readUnitClock(c.unit);
    if (read.outcome == Outcome::Done)
        terminal::out(QStringLiteral("date: %1\ntime: %2\n").arg(read.clock.dateText(), read.clock.timeText()));
    return statusOf(read.outcome);
}

int writeClock(CliContext &c, const QStringList &args)
{
    CliOperator &op = c.op;
    const QString value = args[0].trimmed();
    if (value.compare(QLatin1String("now"), Qt::CaseInsensitive) == 0)
        return statusOf(writeUnitClock(c.unit, ClockSetting::fromDateTime(QDateTime::currentDateTime())));
    // The six fields go out as given; a typing slip would set the unit's
    // clock to a day that does not exist, so the value must be one.
    const std::optional<ClockSetting> clock = ClockSetting::fromWire(value);
    if (!clock) {
        op.error(QStringLiteral("Attention: Incorrect clock value \"%1\": "
                                "write-clock takes YYMMDDhhmmss or now").arg(args[0]));
        return status::badInput;
    }
    return statusOf(writeUnitClock(c.unit, *clock));
}

int writeDelay(CliContext &c, const QStringList &args)
{
    // Taken as the delay field takes what is typed: its filter wipes what is
    // not a delay.
    return statusOf(::writeDelay(c.unit, Delay::fromText(args[0])));
}

int resetGz(CliContext &c, const QStringList &)
{
    if (!headerFileComplete(c.headerFile, c.op))
        return status::badInput;
    // Record 1 stored as the window's editor shows it, as the window stores
    // the block it shows before anything is asked; a file that cannot be
    // written is reported, and the unit's zero and gain reset all the same.
    storeShown(c.headerFile, c.op, 1, shownHeader(recordOrBlank(c.headerFile, 1)));
    return statusOf(::resetZeroGain(c.unit));
}

int headers(CliContext &c, const QStringList &)
{
    return printHeaderFile(c.headerFile, c.op) ? status::done : status::badInput;
}

} // namespace cmd
