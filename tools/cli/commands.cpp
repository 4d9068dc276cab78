#include "commands.h"

#include "clioperator.h"
#include "terminal.h"

#include "core/manager.h"
#include "core/operator.h"
#include "download/download.h"
#include "download/readback.h"
#include "headers/editorio.h"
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

#include <functional>

namespace {

using F = BlockHeader::Field;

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

// The block number as the window's block-number boxes check it, but stricter:
// the boxes hold two characters and would cut "100" to "10", so only a whole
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

const QStringList fieldNames{
    QStringLiteral("client"), QStringLiteral("site"), QStringLiteral("tubeNo"),
    QStringLiteral("depth"), QStringLiteral("step"), QStringLiteral("guidesNo"),
    QStringLiteral("north"), QStringLiteral("readoutNo"), QStringLiteral("date"),
    QStringLiteral("time")};

// The ten header fields as the editor boxes show them.
QStringList fieldsFromBoxes(const Manager &m)
{
    return {m.box(Box::Text3), m.box(Box::Text4), m.box(Box::Text5),
            m.box(Box::Text6) + m.box(Box::Text13), m.box(Box::Text7), m.box(Box::Text8),
            m.box(Box::Text9), m.box(Box::Text10), m.box(Box::Text11), m.box(Box::Text12)};
}

// The same for a record: what the boxes would show after loading it.
QStringList fieldsOf(const BlockHeader &h)
{
    return {h.text(F::client), h.text(F::site), h.text(F::tubeNo), h.text(F::depth),
            h.text(F::step), h.text(F::guidesNo), h.text(F::north), h.text(F::readoutNo),
            h.text(F::date).left(boxLimit(Box::Text11)), h.text(F::time).left(boxLimit(Box::Text12))};
}

// One row per block: "block" then the ten fields, columns two blanks apart.
// Values keep their blanks ("T   "); only the end of each line is trimmed.
void printTable(const QList<QPair<int, QStringList>> &rows)
{
    QStringList names = QStringList{QStringLiteral("block")} + fieldNames;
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
// must not write what a failed read left in the boxes.
bool headerFileComplete(Manager &m, CliOperator &op)
{
    if (allHeaderRecordsReadable(m))
        return true;
    op.error(QStringLiteral("Attention: the header file %1 cannot be read; nothing was sent")
                 .arg(QDir::toNativeSeparators(m.headerFile.path())));
    return false;
}

// Record n into all the editor boxes and n into Text2, as the editor shows a
// block: a save of the editor then rewrites the record unchanged.
void showBlock(Manager &m, int n)
{
    m.currentBlock = n;
    m.setBox(Box::Text2, twoDigits(n));
    loadEditorHeader(m, n, Fields::All);
}

// ---- the commands ----

int download(Manager &m, CliOperator &op, const QStringList &args)
{
    const int n = blockArgument(op, args[0]);
    if (!n)
        return status::badInput;
    const QString folder = QDir::cleanPath(QDir::current().absoluteFilePath(args[1]));
    if (!QDir().mkpath(folder)) {
        op.error(QStringLiteral("Attention: the folder %1 cannot be created")
                     .arg(QDir::toNativeSeparators(folder)));
        return status::badInput;
    }
    m.downloadBlock = n;
    m.setBox(Box::numblocco, twoDigits(n));
    m.downloadFolder = folder;
    m.setDownloadEnabled(true);

    // A download with skipped lines or files that could not be put in place
    // says so itself, with the counts, and ends Incomplete.
    const DownloadReport report = downloadData(m);
    QString files;
    for (const QString &f : report.files)
        files += QDir::toNativeSeparators(f) + u'\n';
    terminal::out(files);
    return statusOf(report.outcome);
}

int readBlockCommand(Manager &m, CliOperator &op, const QStringList &args)
{
    const int n = blockArgument(op, args[0]);
    if (!n)
        return status::badInput;
    m.setBox(Box::Text2, twoDigits(n));
    const Outcome outcome = readBlock(m);
    if (outcome == Outcome::Done || outcome == Outcome::Incomplete) {
        const QStringList fields = fieldsFromBoxes(m);
        QString text;
        for (int i = 0; i < fields.size(); ++i)
            text += fieldNames[i] + QStringLiteral(": ") + fields[i] + u'\n';
        terminal::out(text);
    }
    return statusOf(outcome);
}

int readAll(Manager &m, CliOperator &op, const QStringList &)
{
    const Outcome outcome = readAllBlocks(m);
    if (outcome != Outcome::Done && outcome != Outcome::Incomplete)
        return statusOf(outcome);
    if (!printHeaderFile(m, op))
        return status::badInput;
    return statusOf(outcome);
}

int setBlockCommand(Manager &m, CliOperator &op, const QStringList &args)
{
    const int n = blockArgument(op, args[0]);
    if (!n)
        return status::badInput;
    if (!headerFileComplete(m, op))
        return status::badInput;
    showBlock(m, n);
    return statusOf(setBlock(m));
}

int setAllCommand(Manager &m, CliOperator &op, const QStringList &)
{
    if (!headerFileComplete(m, op))
        return status::badInput;
    return statusOf(setAll(m));
}

int resetBlockCommand(Manager &m, CliOperator &op, const QStringList &args)
{
    const int n = blockArgument(op, args[0]);
    if (!n)
        return status::badInput;
    showBlock(m, n);
    return statusOf(resetBlock(m));
}

int totalResetCommand(Manager &m, CliOperator &, const QStringList &)
{
    return statusOf(totalReset(m));
}

int readClockCommand(Manager &m, CliOperator &, const QStringList &)
{
    const Outcome outcome = readClock(m);
    if (outcome == Outcome::Done) {
        terminal::out(QStringLiteral("date: %1/%2/%3\ntime: %4:%5:%6\n")
                          .arg(m.box(Box::Text13a), m.box(Box::Text1a), m.box(Box::Text2a),
                               m.box(Box::Text14a), m.box(Box::Text3a), m.box(Box::Text4a)));
    }
    return statusOf(outcome);
}

int writeClockCommand(Manager &m, CliOperator &op, const QStringList &args)
{
    const QString value = args[0].trimmed();
    if (value.compare(QLatin1String("now"), Qt::CaseInsensitive) == 0) {
        fillPcClock(m, QDateTime::currentDateTime());
        return statusOf(writeClock(m));
    }
    // The six fields go out as given; a typing slip would set the unit's
    // clock to a day that does not exist, so the value must be one.
    static const QRegularExpression form(QStringLiteral("^[0-9]{12}$"));
    auto pair = [&value](int i) { return value.mid(2 * i, 2); };
    const bool valid = form.match(value).hasMatch()
        && QDate(2000 + pair(0).toInt(), pair(1).toInt(), pair(2).toInt()).isValid()
        && QTime(pair(3).toInt(), pair(4).toInt(), pair(5).toInt()).isValid();
    if (!valid) {
        op.error(QStringLiteral("Attention: Incorrect clock value \"%1\": "
                                "write-clock takes YYMMDDhhmmss or now").arg(args[0]));
        return status::badInput;
    }
    m.setBox(Box::Text2a, pair(0));
    m.setBox(Box::Text1a, pair(1));
    m.setBox(Box::Text13a, pair(2));
    m.setBox(Box::Text14a, pair(3));
    m.setBox(Box::Text3a, pair(4));
    m.setBox(Box::Text4a, pair(5));
    return statusOf(writeClock(m));
}

int writeDelayCommand(Manager &m, CliOperator &, const QStringList &args)
{
    // As if typed into the box: the box's filter runs on the new text.
    m.setBox(Box::Text16rt, args[0]);
    filterDelay(m);
    return statusOf(writeDelay(m));
}

int resetGz(Manager &m, CliOperator &op, const QStringList &)
{
    if (!headerFileComplete(m, op))
        return status::badInput;
    return statusOf(resetZeroGain(m));
}

int headers(Manager &m, CliOperator &op, const QStringList &)
{
    return printHeaderFile(m, op) ? status::done : status::badInput;
}

using Handler = std::function<int(Manager &, CliOperator &, const QStringList &)>;

struct Entry
{
    const char *name;
    Handler run;
    bool usesHeaderFile;
};

const QList<Entry> &entries()
{
    static const QList<Entry> list{
        {"download", download, false},
        {"read-block", readBlockCommand, false},
        {"read-all", readAll, true},
        {"set-block", setBlockCommand, true},
        {"set-all", setAllCommand, true},
        {"reset-block", resetBlockCommand, true},
        {"total-reset", totalResetCommand, true},
        {"read-clock", readClockCommand, false},
        {"write-clock", writeClockCommand, false},
        {"write-delay", writeDelayCommand, false},
        {"reset-gz", resetGz, true},
        {"headers", headers, true},
    };
    return list;
}

const Entry *find(const QString &command)
{
    for (const Entry &e : entries())
        if (command == QLatin1String(e.name))
            return &e;
    return nullptr;
}

} // namespace

bool usesHeaderFile(const QString &command)
{
    const Entry *e = find(command);
    return e && e->usesHeaderFile;
}

int runCommand(Manager &m, CliOperator &op, const QString &command, const QStringList &operands)
{
    const Entry *e = find(command);
    if (!e)
        return status::badInput;
    const int result = e->run(m, op, operands);
    // A request the unit did not take (a wake-up answered with something
    // other than "!") is not shown by the window; here it is said, in the
    // session's own words, when the exchange did not complete.
    const LinkFailure failure = m.lastFailure();
    if (result == status::notConnected && failure && !failure.shown && !terminal::interrupted())
        op.error(failure.message);
    return result;
}
