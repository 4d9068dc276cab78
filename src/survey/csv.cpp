/*
 * Writes a survey as CSV text and reads such text back into a survey. surveyCsv emits one "#
 * name,value" line per header field, then the block, line counts, download time, the header row
 * and one row per line. readSurveyCsv reads at most 16 MiB, checks UTF-8 and cuts the text into
 * records with splitCsv. Records must come in order: "#" lines, then the header row, then data
 * rows. At the header row, which needs all ten header fields already seen, the lines are rebuilt
 * from the header. Data rows fill those lines by depth, and each value is re-encoded into the
 * line's raw 16 bytes.
 */
#include "csv.h"

#include "core/filetarget.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <array>

namespace {

using F = BlockHeader::Field;

// The names of the header fields in the "#" lines, in field order.
const std::array<const char *, BlockHeader::headerFields> fieldKeys{
    "client", "site", "tube", "depth", "step", "guides", "north", "readout", "date", "time"};

// Quotes a field only when it holds a comma, quote, CR or LF, doubling inner quotes: a"b becomes
// "a""b".
QByteArray quoted(const QString &field)
{
    const QByteArray utf8 = field.toUtf8();
    if (!utf8.contains(',') && !utf8.contains('"') && !utf8.contains('\n') && !utf8.contains('\r'))
        return utf8;
    QByteArray q = utf8;
    q.replace('"', "\"\"");
    return '"' + q + '"';
}

// A text cell as a spreadsheet must not take it: one that begins with "=",
// "+", "-", "@", a tab or a carriage return would be read as a formula, so it
// gets a leading "'" (which the spreadsheet shows as text and hides), and so
// does one that begins with "'" itself, so that reading it back is plain. A
// number ("+000", "-12", "150.5") stays a number.
QString textCell(const QString &text)
{
    // Matched on the trimmed text, so " 12 " counts as a number and comes back unchanged. Empty
    // text also returns early, so text.front() below never sees an empty string.
    static const QRegularExpression number(QStringLiteral("^[+-]?[0-9]+(\\.[0-9]+)?$"));
    if (text.isEmpty() || number.match(text.trimmed()).hasMatch())
        return text;
    static const QString risky = QStringLiteral("=+-@\t\r'");
    return risky.contains(text.front()) ? QLatin1Char('\'') + text : text;
}

// The text fields the unit pads with blanks to their width (client, site,
// tube, north, readout) go into the CSV without the padding, which a
// spreadsheet would keep as part of the text; the export files keep theirs.
// A field of blanks only stays as it is, so that it is not taken for a field
// that was not read.
int paddedWidth(int field)
{
    using F = BlockHeader::Field;
    // A non-zero width marks a padded field, and 0 means the field is written as it is.
    switch (F(field)) {
    case F::client:
    case F::site:
    case F::tubeNo:
    case F::north:
    case F::readoutNo:
        return BlockHeader::width(F(field));
    default:
        return 0;
    }
}

// Only trailing blanks go, leading ones stay. An all-blank value is kept whole.
QString unpadded(int field, QByteArray value)
{
    if (paddedWidth(field) && !value.trimmed().isEmpty())
        while (value.endsWith(' '))
            value.chop(1);
    return QString::fromLatin1(value);
}

// Pads a short, non-empty value of a padded field back to its width, e.g. "AB" with a width of 8
// becomes "AB" plus six blanks. Empty values and values of full width or longer stay as they are.
QByteArray repadded(int field, const QByteArray &value)
{
    const int width = paddedWidth(field);
    return width && !value.isEmpty() && value.size() < width ? value.leftJustified(width, ' ') : value;
}

// The text cell back as it was written.
QString fromTextCell(const QString &cell)
{
    // Drops exactly one leading "'", undoing textCell: "'abc" is written as "''abc" and comes back
    // as "'abc".
    return cell.startsWith(u'\'') ? cell.mid(1) : cell;
}

// Each field is quoted as needed, joined by commas and ended with CR LF.
QByteArray row(const QStringList &fields)
{
    QByteArray r;
    for (int i = 0; i < fields.size(); ++i) {
        if (i)
            r += ',';
        r += quoted(fields[i]);
    }
    return r + "\r\n";
}

// Splits CSV text into records of fields (RFC 4180: quoted fields may hold
// commas, doubled quotes and line breaks). Each record keeps its first line's
// number. False on a quote that does not close.
struct Record
{
    // Line on which the record starts, even when quoted line breaks carry it over several lines.
    int line = 0;
    QStringList fields;
    // True when the record's first character is "#".
    bool comment = false;
};

// A quote opens quoting only at the start of a field, so a later quote is literal. Text after a
// closing quote joins the same field. Inside quotes a doubled quote gives one quote, and line
// breaks are kept and counted. A CR just before an LF is dropped, while a lone CR stays in the
// field.
bool splitCsv(const QString &text, QList<Record> *records, int *badLine)
{
    Record rec;
    QString field;
    bool inQuotes = false;
    bool atRecordStart = true;
    int line = 1;
    rec.line = 1;
    // Always pushes the current field, so even an empty line gives a record with one empty field,
    // which the reader skips.
    auto endRecord = [&] {
        rec.fields << field;
        field.clear();
        *records << rec;
        rec = Record{};
        atRecordStart = true;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (atRecordStart) {
            // The record's line and comment flag are taken from its first character.
            rec.line = line;
            rec.comment = c == u'#';
            atRecordStart = false;
        }
        if (inQuotes) {
            if (c == u'"') {
                if (i + 1 < text.size() && text[i + 1] == u'"') {
                    field += u'"';
                    ++i;
                } else {
                    inQuotes = false;
                }
            } else {
                if (c == u'\n')
                    ++line;
                field += c;
            }
            continue;
        }
        if (c == u'"' && field.isEmpty()) {
            inQuotes = true;
        } else if (c == u',') {
            rec.fields << field;
            field.clear();
        } else if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
            // CR LF ends the record at the LF.
        } else if (c == u'\n') {
            endRecord();
            ++line;
        } else {
            field += c;
        }
    }
    if (inQuotes) {
        *badLine = rec.line;
        return false;
    }
    // Ends a last record that has no line break after it.
    if (!atRecordStart)
        endRecord();
    return true;
}

} // namespace

QByteArray csvTextCell(const QString &text)
{
    return quoted(textCell(text));
}

// Every row has eight value columns: 5 to 8 are empty with two guides, and all are empty on a
// missing line. Depths have one decimal.
QByteArray surveyCsv(const Survey &s)
{
    QByteArray csv;
    for (int f = 0; f < BlockHeader::headerFields; ++f)
        csv += "# " + QByteArray(fieldKeys[size_t(f)]) + ',' + quoted(textCell(unpadded(f, s.header.fields[size_t(f)])))
            + "\r\n";
    csv += "# block," + QByteArray::number(s.block) + "\r\n";
    csv += "# lines_expected," + QByteArray::number(s.linesExpected) + "\r\n";
    csv += "# lines_needed," + QByteArray::number(s.linesNeeded) + "\r\n";
    // The download time is written only when known, so an import without one has no such line.
    if (s.downloadedUtc.isValid())
        csv += "# downloaded_utc," + s.downloadedUtc.toUTC().toString(Qt::ISODate).toUtf8() + "\r\n";
    csv += "depth_m,value1,value2,value3,value4,value5,value6,value7,value8,missing\r\n";
    const int values = s.fourGuides() ? 8 : 4;
    for (const SurveyLine &l : s.lines) {
        QStringList fields{QString::number(l.depth, 'f', 1)};
        for (int k = 0; k < 8; ++k)
            fields << (l.missing() || k >= values ? QString() : QString::number(l.reading(k).value()));
        fields << (l.missing() ? QStringLiteral("1") : QStringLiteral("0"));
        csv += row(fields);
    }
    return csv;
}

bool writeSurveyCsv(const Survey &survey, const QString &path, QString *error)
{
    // refusedTarget is asked first, and its text is reported with the path as shownPath gives it.
    if (const QString refused = refusedTarget(path); !refused.isEmpty()) {
        *error = QStringLiteral("%1: %2").arg(shownPath(path), refused);
        return false;
    }
    // QSaveFile writes to a temporary file and replaces the target only on commit. A failed open,
    // a short write or a failed commit leaves the target untouched and reports the error.
    QSaveFile f(path);
    const QByteArray bytes = surveyCsv(survey);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
        *error = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), f.errorString());
        return false;
    }
    return true;
}

std::optional<Survey> readSurveyCsv(const QString &path, QString *error)
{
    const QString shown = QDir::toNativeSeparators(path);
    // Sets the error and gives nullopt. A line of 0 leaves the line number out of the message.
    auto fault = [&](int line, const QString &what) {
        *error = line > 0 ? QStringLiteral("%1: line %2: %3").arg(shown).arg(line).arg(what)
                          : QStringLiteral("%1: %2").arg(shown, what);
        return std::nullopt;
    };
    // A named pipe or a device would block the first read for ever.
    if (QFileInfo::exists(path) && !QFileInfo(path).isFile())
        return fault(0, QStringLiteral("not a regular file"));
    // The size a file reports is not trusted (a /proc file reports 0).
    BoundedRead read = readBounded(path, 16 * 1024 * 1024);
    if (read.tooLarge)
        return fault(0, QStringLiteral("too large to be a survey CSV file"));
    if (!read.ok)
        return fault(0, read.error);
    QByteArray bytes = std::move(read.bytes);
    // A UTF-8 byte order mark at the start is ignored.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    const QString text = QString::fromUtf8(bytes);
    // QString::fromUtf8 replaces invalid sequences, so a round trip that changes the bytes means
    // the file was not valid UTF-8.
    if (text.toUtf8() != bytes)
        return fault(0, QStringLiteral("not UTF-8 text"));
    QList<Record> records;
    int badLine = 0;
    if (!splitCsv(text, &records, &badLine))
        return fault(badLine, QStringLiteral("a quoted field does not end"));

    Survey s;
    bool headerRow = false;
    std::array<bool, BlockHeader::headerFields> seen{};
    for (const Record &r : records) {
        // A blank or all-whitespace line is skipped wherever it is.
        if (r.fields.size() == 1 && r.fields[0].trimmed().isEmpty())
            continue;
        if (r.comment) {
            if (headerRow)
                return fault(r.line, QStringLiteral("a \"#\" line after the header row"));
            if (r.fields.size() != 2)
                return fault(r.line, QStringLiteral("a \"#\" line holds a name and a value"));
            // The key is the first field without its "#", trimmed, so "#client" and "# client"
            // match the same key.
            const QString key = r.fields[0].mid(1).trimmed();
            const QString value = fromTextCell(r.fields[1]);
            bool known = false;
            for (int fi = 0; fi < BlockHeader::headerFields; ++fi) {
                if (key == QLatin1String(fieldKeys[size_t(fi)])) {
                    // Header fields are stored as Latin-1 bytes, so any character above U+00FF is
                    // refused rather than lost.
                    for (QChar c : value)
                        if (c.unicode() > 0xFF)
                            return fault(r.line, QStringLiteral("the %1 holds a character the unit cannot hold").arg(key));
                    s.header.fields[size_t(fi)] = repadded(fi, value.toLatin1());
                    seen[size_t(fi)] = true;
                    known = true;
                }
            }
            // lines_expected and lines_needed are only checked to be integers, since both are
            // recomputed from the header at the header row. An unreadable downloaded_utc gives an
            // invalid time without a fault, and a block outside 0 to 30 is refused.
            bool ok = true;
            if (key == u"block")
                s.block = value.toInt(&ok);
            else if (key == u"lines_expected" || key == u"lines_needed")
                value.toInt(&ok);
            else if (key == u"downloaded_utc")
                s.downloadedUtc = QDateTime::fromString(value, Qt::ISODate).toUTC();
            else if (!known)
                return fault(r.line, QStringLiteral("unknown name \"%1\"").arg(key));
            if (!ok || (key == u"block" && (s.block < 0 || s.block > 30)))
                return fault(r.line, QStringLiteral("\"%1\" is not a valid %2").arg(value, key));
            continue;
        }
        if (!headerRow) {
            // Only the first and last column names are checked, not value1 to value8.
            if (r.fields.size() != 10 || r.fields[0] != u"depth_m" || r.fields[9] != u"missing")
                return fault(r.line, QStringLiteral("the header row should be depth_m,value1,...,value8,missing"));
            for (int fi = 0; fi < BlockHeader::headerFields; ++fi)
                if (!seen[size_t(fi)])
                    return fault(r.line, QStringLiteral("the \"# %1\" line is missing above the header row")
                                             .arg(QLatin1String(fieldKeys[size_t(fi)])));
            headerRow = true;
            // Lines not given by a row below stay missing. A line that is no longer missing counts
            // as already given, which is how a repeated depth is caught.
            s.lines = Survey::expectedLines(s.header, &s.linesNeeded);
            s.linesExpected = int(s.lines.size());
            continue;
        }
        if (r.fields.size() != 10)
            return fault(r.line, QStringLiteral("a row holds 10 fields, this one %1").arg(r.fields.size()));
        bool ok = false;
        const double depth = r.fields[0].toDouble(&ok);
        int at = -1;
        // Depth matches within 0.01 m. Unreadable depth text leaves ok false, so at stays -1 and
        // the row is refused.
        for (int i = 0; ok && i < s.lines.size(); ++i)
            if (qAbs(s.lines[i].depth - depth) < 0.01)
                at = i;
        if (at < 0)
            return fault(r.line, QStringLiteral("the depth \"%1\" is not one the header's depth asks for").arg(r.fields[0]));
        SurveyLine &l = s.lines[at];
        if (!l.missing())
            return fault(r.line, QStringLiteral("the depth %1 comes twice").arg(r.fields[0]));
        // With flag 1 the line stays missing, and its value fields are not checked.
        if (r.fields[9] == u"1") {
            l.missingWhy = QStringLiteral("missing in the CSV file");
            continue;
        }
        if (r.fields[9] != u"0")
            return fault(r.line, QStringLiteral("the missing flag is 0 or 1, not \"%1\"").arg(r.fields[9]));
        // Two big-endian bytes per value. Values 5 to 8 stay zero with two guides.
        QByteArray raw(16, '\0');
        const int values = s.fourGuides() ? 8 : 4;
        for (int k = 0; k < 8; ++k) {
            const QString v = r.fields[1 + k].trimmed();
            if (k >= values) {
                if (!v.isEmpty())
                    return fault(r.line, QStringLiteral("value%1 should be empty with two guides").arg(k + 1));
                continue;
            }
            const int n = v.toInt(&ok);
            if (!ok || n < -32767 || n > 32767)
                return fault(r.line, QStringLiteral("value%1 \"%2\" is not a whole number from -32767 to 32767")
                                         .arg(k + 1)
                                         .arg(r.fields[1 + k]));
            // A non-negative value sets the top bit and a negative one keeps only its magnitude:
            // 1234 gives 0x84D2, -56 gives 0x0038 and 0 gives 0x8000.
            const quint16 word = n >= 0 ? quint16(0x8000 | n) : quint16(-n);
            raw[2 * k] = char(word >> 8);
            raw[2 * k + 1] = char(word & 0xFF);
        }
        l.raw = raw;
    }
    if (!headerRow)
        return fault(0, QStringLiteral("the header row depth_m,value1,...,value8,missing is missing"));
    // Each expected line no row named is marked as absent from the file.
    for (SurveyLine &l : s.lines)
        if (l.missing() && l.missingWhy.isEmpty())
            l.missingWhy = QStringLiteral("not in the CSV file");
    s.files = {path};
    return s;
}
