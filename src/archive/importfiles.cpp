/*
 * Reads a survey back from its export files: the header file, the readings table and, when it
 * belongs to them, the folder's working file. readFiles finds the sibling files from any one of
 * them and reads each with a size bound. It hands the bytes to readBytes, which parses the header,
 * takes the readings from the working file when the table is exactly what it makes (else from the
 * table), and places each one at the depth the header expects. findExportSets walks the given
 * files and folders, yielding one path per download and listing what it cannot search. Every fault
 * names the file and, where there is one, the line.
 */
#include "importfiles.h"

#include "core/editorstate.h"
#include "core/filetarget.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <array>
#include <cctype>

namespace {

using F = BlockHeader::Field;

const QString &headerSuffix = headerFileSuffix;
const QString &tableSuffix = tableFileSuffix;
// Upper bound, in bytes, for reading any export file.
constexpr qint64 exportFileLimit = 1024 * 1024;

QString shown(const QString &path)
{
    return shownPath(path);
}

// The file of `folder` named `name`, or, when there is none, the one whose
// name differs only in case (a Windows PC may leave "X-DAT.DAT"): a name
// with the same stem first, then any.
QString sibling(const QString &folder, const QString &stem, const QString &suffix)
{
    const QDir dir(folder);
    const QString exact = dir.filePath(stem + suffix);
    // An exact name that is a link, even a broken one, is taken as it stands and not replaced by a
    // case match.
    if (QFileInfo::exists(exact) || QFileInfo(exact).isSymLink())
        return exact;
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString &n : names)
        if (n.size() == stem.size() + suffix.size() && n.startsWith(stem) && n.endsWith(suffix, Qt::CaseInsensitive))
            return dir.filePath(n);
    for (const QString &n : names)
        if (n.compare(stem + suffix, Qt::CaseInsensitive) == 0)
            return dir.filePath(n);
    // With no match the exact path is returned, so readAll reports it missing under the name asked
    // for.
    return exact;
}

// A fault as the operator reads it: the file, the line when there is one,
// and what is wrong.
struct Fault
{
    ArchiveError operator()(const QString &path, int line, const QString &what) const
    {
        if (line > 0)
            return {QStringLiteral("%1: line %2: %3").arg(shown(path)).arg(line).arg(what)};
        return {QStringLiteral("%1: %2").arg(shown(path), what)};
    }
};

ArchiveResult<QByteArray> readAll(const QString &path, const Fault &fault)
{
    QFile f(path);
    // Existence is tested before isFile, so a missing file and a file that is not regular get
    // different messages.
    if (!f.exists())
        return fault(path, 0, QStringLiteral("the file is missing"));
    // A named pipe or a device would block the first read for ever.
    if (!QFileInfo(path).isFile())
        return fault(path, 0, QStringLiteral("not a regular file"));
    // The largest export file is a readings table of 242 records. The size
    // a file reports is not trusted (a /proc file reports 0): the read stops
    // at the bound.
    const BoundedRead r = readBounded(path, exportFileLimit);
    if (r.tooLarge)
        return fault(path, 0, QStringLiteral("too large to be an export file"));
    if (!r.ok)
        return fault(path, 0, r.error);
    return r.bytes;
}

QByteArray rightTrimmed(QByteArray b)
{
    // Only blanks are trimmed, not other whitespace.
    while (b.endsWith(' '))
        b.chop(1);
    return b;
}

// "13/05/24" back to "130524" (and "13:05:24" likewise); the form the header
// file writes for a field that was not read ("//") gives an empty field.
std::optional<QByteArray> undoPairs(const QByteArray &shownText, char sep)
{
    // Trimmed "//" (from "// ") gives an empty field. Otherwise the untrimmed text needs at least
    // 8 characters with the separator at 2 and 5: "13:05:24" gives "130524". Characters after the
    // eighth are ignored.
    const QByteArray t = rightTrimmed(shownText);
    if (t == QByteArray(2, sep))
        return QByteArray();
    if (shownText.size() < 8 || shownText[2] != sep || shownText[5] != sep)
        return std::nullopt;
    return shownText.mid(0, 2) + shownText.mid(3, 2) + shownText.mid(6, 2);
}

// The ten fields from the 19 records of the survey header file. The header
// file pads every line with blanks, so a field's own trailing blanks are
// restored from the width the unit gives the field.
ArchiveResult<SurveyHeader> parseHeaderFile(const QString &path, const QByteArray &bytes, const Fault &fault)
{
    constexpr int records = 19;
    // The file is exactly 19 fixed-size records. Records 1, 3, …, 19 (1-based) carry titles; the
    // ones between them must be blank.
    if (bytes.size() != records * ExportHeaderLine::size)
        return fault(path, 0, QStringLiteral("a survey header file holds %1 bytes, this one %2")
                                  .arg(records * ExportHeaderLine::size)
                                  .arg(bytes.size()));
    struct Title { const char *text; F field; int width; };
    // width is the field's width in the unit. Depth, date and time have 0 because they are
    // converted instead of padded.
    const std::array<Title, 10> titles{{
        {"Cliente: ;", F::client, 8}, {"Cantiere:;", F::site, 8}, {"N. Tubo: ;", F::tubeNo, 4},
        {"Prof.:;", F::depth, 0},     {"Passo:;", F::step, 1},     {"N. Guide: ;", F::guidesNo, 1},
        {"Nord:;", F::north, 4},      {"N. Lett.:;", F::readoutNo, 2}, {"Data: ;", F::date, 0},
        {"Ora:;", F::time, 0},
    }};
    SurveyHeader h;
    for (int i = 0; i < records; ++i) {
        const QByteArray record = bytes.mid(i * ExportHeaderLine::size, ExportHeaderLine::size);
        if (!record.endsWith("\r "))
            return fault(path, i + 1, QStringLiteral("the line does not end in carriage return and blank"));
        const QByteArray text = record.left(ExportHeaderLine::size - 2);
        if (i % 2) {
            if (!rightTrimmed(text).isEmpty())
                return fault(path, i + 1, QStringLiteral("the line should be blank"));
            continue;
        }
        // Record 0, 2, …, 18 maps to title 0 to 9.
        const Title &t = titles[size_t(i / 2)];
        if (!text.startsWith(t.text))
            return fault(path, i + 1, QStringLiteral("the line should begin \"%1\"").arg(QLatin1String(t.text)));
        const QByteArray value = text.mid(int(qstrlen(t.text)));
        QByteArray field;
        if (t.field == F::depth) {
            // "050.5" back to "0505"; "." is the form of a depth not read.
            const QByteArray d = rightTrimmed(value);
            if (d == ".")
                field = {};
            else if (d.size() == 5 && d[3] == '.')
                field = d.left(3) + d.mid(4);
            else
                return fault(path, i + 1, QStringLiteral("the depth \"%1\" is not in the form 050.5")
                                              .arg(QString::fromLatin1(d)));
        } else if (t.field == F::date || t.field == F::time) {
            const char sep = t.field == F::date ? '/' : ':';
            const std::optional<QByteArray> undone = undoPairs(value, sep);
            if (!undone)
                return fault(path, i + 1, QStringLiteral("\"%1\" is not in the form %2")
                                              .arg(QString::fromLatin1(rightTrimmed(value)),
                                                   t.field == F::date ? QStringLiteral("DD/MM/YY")
                                                                      : QStringLiteral("hh:mm:ss")));
            field = *undone;
        } else {
            field = rightTrimmed(value);
            if (field.size() > t.width)
                return fault(path, i + 1, QStringLiteral("\"%1\" is longer than the field's %2 characters")
                                              .arg(QString::fromLatin1(field))
                                              .arg(t.width));
            // Padded back to the field's width: client "AB" (width 8) becomes "AB" and six blanks.
            field = field.leftJustified(t.width, ' ');
        }
        h.fields[size_t(t.field)] = field;
    }
    return h;
}

// One reading record: its depth text with the trailing ';', the words read (zero for fields not
// taken) and its 1-based line in the file for messages.
struct ParsedLine
{
    QByteArray depth; // "050.5;"
    std::array<quint16, 8> words{};
    int fileLine = 0;
};

// The data records of "datiram.dat" (from the third on) or of the readings
// table (all but its last two). `values` is how many value fields to take.
ArchiveResult<QList<ParsedLine>> parseReadings(const QString &path, const QByteArray &bytes, bool working,
                                               int values, const Fault &fault)
{
    // Every record has the same size, so a size that is not a whole multiple cannot be split into
    // lines.
    if (bytes.size() % ExportLine::size)
        return fault(path, 0, QStringLiteral("its size (%1 bytes) is not a whole number of %2-byte lines")
                                  .arg(bytes.size())
                                  .arg(ExportLine::size));
    const int records = int(bytes.size() / ExportLine::size);
    if (records < 2)
        return fault(path, 0, QStringLiteral("the title line \"Profondit\u00e0;S1;S2\" is missing"));
    // workingFileStart gives the expected title record followed by the blank record. They must
    // come first in the working file and, as blank then title, last in the table.
    const QByteArray start = workingFileStart();
    const QByteArray title = start.left(ExportLine::size);
    const QByteArray blank = start.mid(ExportLine::size);
    const QByteArray first = bytes.left(ExportLine::size);
    const QByteArray second = bytes.mid(ExportLine::size, ExportLine::size);
    const QByteArray last = bytes.right(ExportLine::size);
    const QByteArray beforeLast = bytes.mid(bytes.size() - 2 * ExportLine::size, ExportLine::size);
    if (working ? first != title : last != title)
        return fault(path, working ? 1 : records,
                     QStringLiteral("the line should be the title \"Profondit\u00e0;S1;S2\""));
    if (working ? second != blank : beforeLast != blank)
        return fault(path, working ? 2 : records - 1, QStringLiteral("the line should be blank"));

    QList<ParsedLine> lines;
    const int from = working ? 2 : 0;
    const int to = working ? records : records - 2;
    for (int i = from; i < to; ++i) {
        const QByteArray r = bytes.mid(qsizetype(i) * ExportLine::size, ExportLine::size);
        auto bad = [&](const QString &what) { return fault(path, i + 1, what); };
        if (!r.endsWith("\r "))
            return bad(QStringLiteral("the line does not end in carriage return and blank"));
        // In a data record the title column must be blank.
        if (!rightTrimmed(r.left(ExportLine::textWidth)).isEmpty())
            return bad(QStringLiteral("a reading line has no title"));
        ParsedLine l;
        l.fileLine = i + 1;
        l.depth = r.mid(ExportLine::depthAt, ExportLine::depthWidth - 1);
        // The depth is six characters such as "050.5;": three digits, a point, a digit and ';',
        // then a blank.
        const bool depthOk = l.depth.size() == 6 && r[ExportLine::depthAt + 6] == ' ' && l.depth[3] == '.'
            && l.depth[5] == ';' && std::isdigit(uchar(l.depth[0])) && std::isdigit(uchar(l.depth[1]))
            && std::isdigit(uchar(l.depth[2])) && std::isdigit(uchar(l.depth[4]));
        if (!depthOk)
            return bad(QStringLiteral("\"%1\" is not a depth such as \"050.5;\"")
                           .arg(QString::fromLatin1(r.mid(ExportLine::depthAt, ExportLine::depthWidth))));
        for (int k = 0; k < ExportLine::values; ++k) {
            const QByteArray field = r.mid(ExportLine::valuesAt + k * ExportLine::valueWidth, ExportLine::valueWidth);
            // Fields past `values` must be blank.
            if (k >= values) {
                if (!rightTrimmed(field).isEmpty())
                    return bad(QStringLiteral("value %1 should be blank").arg(k + 1));
                continue;
            }
            const std::optional<Reading> v =
                field[0] == ';' && field[7] == ' ' ? Reading::fromText(field.mid(1, 6)) : std::nullopt;
            if (!v)
                return bad(QStringLiteral("value %1 \"%2\" is not a reading such as \";+01234\"")
                               .arg(k + 1)
                               .arg(QString::fromLatin1(rightTrimmed(field))));
            l.words[size_t(k)] = v->word;
        }
        lines << l;
    }
    return lines;
}

// Packs the eight words into 16 bytes, high byte first: 0x1234 gives 0x12 then 0x34.
QByteArray rawLine(const std::array<quint16, 8> &words)
{
    QByteArray raw(16, '\0');
    for (int k = 0; k < 8; ++k) {
        raw[2 * k] = char(words[size_t(k)] >> 8);
        raw[2 * k + 1] = char(words[size_t(k)] & 0xFF);
    }
    return raw;
}

bool endsWith(const QString &name, const QString &suffix)
{
    return name.endsWith(suffix, Qt::CaseInsensitive);
}

bool isWorkingFileName(const QString &name)
{
    return name.compare(workingFileName, Qt::CaseInsensitive) == 0;
}

// The readings table in `folder` that `working` makes, or empty.
QString tableMadeFrom(const QString &folder, const QByteArray &working)
{
    // Builds the table the working bytes would make, then looks for a regular file with the table
    // suffix, the same size and the same bytes. The first such file in name order wins.
    const QByteArray table = readingsTable(working);
    const QFileInfoList all = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo &c : all) {
        if (!endsWith(c.fileName(), tableSuffix))
            continue;
        // The size is compared before anything is read, so only files of the right size are
        // opened. The regular-file test keeps pipes and devices from being read.
        if (c.size() != table.size())
            continue;
        if (!c.isFile())
            continue;
        const BoundedRead r = readBounded(c.filePath(), exportFileLimit);
        if (r.ok && r.bytes == table)
            return c.filePath();
    }
    return {};
}

// The export files under `folder`, its subfolders searched through. What is
// not searched is said, with the reason: hidden files and folders, folders
// that cannot be read, links to folders (a link may lead back up).
void searchFolder(const QString &folder, QStringList *found, QStringList *problems)
{
    const QDir dir(folder);
    if (!dir.isReadable()) {
        *problems << QStringLiteral("%1: the folder cannot be read").arg(shown(folder));
        return;
    }
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &e : entries) {
        const QString name = e.fileName();
        const bool hidden = name.startsWith(u'.');
        // Folders are searched depth-first. A hidden folder or a link to one is reported instead
        // of entered.
        if (e.isDir()) {
            if (hidden)
                *problems << QStringLiteral("%1: a hidden folder, not searched").arg(shown(e.filePath()));
            else if (e.isSymLink())
                *problems << QStringLiteral("%1: a link to a folder, not searched").arg(shown(e.filePath()));
            else
                searchFolder(e.filePath(), found, problems);
            continue;
        }
        // Only header and table files are collected. The working file is found later, beside them,
        // by readFiles.
        if (!(endsWith(name, headerSuffix) || endsWith(name, tableSuffix)))
            continue;
        if (hidden)
            *problems << QStringLiteral("%1: a hidden file, not read").arg(shown(e.filePath()));
        else
            *found << e.filePath();
    }
}

} // namespace

bool isExportFileName(const QString &name)
{
    return isWorkingFileName(name) || endsWith(name, headerSuffix) || endsWith(name, tableSuffix);
}

namespace {

ArchiveResult<Survey> readBytes(const ExportFileBytes &headerFile, const ExportFileBytes &tableFile,
                                const ExportFileBytes &workingFile);

ArchiveResult<Survey> readFiles(const QString &anyOfTheFiles)
{
    const Fault fault;
    const QFileInfo given(anyOfTheFiles);
    const QString folder = given.absolutePath();
    const QString name = given.fileName();
    // The working file has no stem: it is looked for by its own name in the same folder.
    const QString workingPath = sibling(folder, {}, workingFileName);

    QString stemPath; // folder + stem
    if (isWorkingFileName(name)) {
        const ArchiveResult<QByteArray> working = readAll(given.absoluteFilePath(), fault);
        if (!working)
            return working.error();
        const QString table = tableMadeFrom(folder, *working);
        // Given the working file, the stem comes from the table it makes; it fails when no table
        // beside it matches.
        if (table.isEmpty())
            return fault(given.absoluteFilePath(), 0,
                         QStringLiteral("no readings table (…num.dat) beside it was made from it"));
        stemPath = table.chopped(tableSuffix.size());
    } else if (endsWith(name, headerSuffix) || endsWith(name, tableSuffix)) {
        // The table name is also cut by the header suffix's length. That gives the stem only while
        // the two suffixes are equally long.
        stemPath = given.absoluteFilePath().chopped(headerSuffix.size());
    } else {
        return fault(given.absoluteFilePath(), 0,
                     QStringLiteral("not an export file (…dat.dat, …num.dat or datiram.dat)"));
    }
    // Only the file name part of the stem is kept; sibling then settles its case in the folder.
    const QString stem = QFileInfo(stemPath + headerSuffix).fileName().chopped(headerSuffix.size());
    const QString headerPath = sibling(folder, stem, headerSuffix);
    const QString tablePath = sibling(folder, stem, tableSuffix);

    const ArchiveResult<QByteArray> headerBytes = readAll(headerPath, fault);
    if (!headerBytes)
        return headerBytes.error();
    // The header is parsed here so a bad header is reported before the table is read. readBytes
    // parses it again.
    if (const ArchiveResult<SurveyHeader> header = parseHeaderFile(headerPath, *headerBytes, fault); !header)
        return header.error();
    const ArchiveResult<QByteArray> tableBytes = readAll(tablePath, fault);
    if (!tableBytes)
        return tableBytes.error();
    QByteArray working;
    // Only a regular working file of the table's size is passed on. Otherwise its bytes stay empty
    // and readBytes reads the table.
    if (QFileInfo(workingPath).isFile()) {
        const BoundedRead r = readBounded(workingPath, exportFileLimit);
        if (r.ok && r.bytes.size() == tableBytes->size())
            working = r.bytes;
    }
    return readBytes({headerPath, *headerBytes}, {tablePath, *tableBytes}, {workingPath, working});
}

ArchiveResult<Survey> readBytes(const ExportFileBytes &headerFile, const ExportFileBytes &tableFile,
                                const ExportFileBytes &workingFile)
{
    const Fault fault;
    const QString &headerPath = headerFile.path;
    const QString &tablePath = tableFile.path;
    const QString &workingPath = workingFile.path;
    const ArchiveResult<SurveyHeader> header = parseHeaderFile(headerPath, headerFile.bytes, fault);
    if (!header)
        return header.error();
    const QByteArray *tableBytes = &tableFile.bytes;
    const QByteArray &working = workingFile.bytes;

    // "datiram.dat" is the last download into the folder: it belongs to this
    // one only when the table is exactly what it makes.
    const bool fromWorking = !working.isEmpty() && readingsTable(working) == *tableBytes;

    const ArchiveResult<QList<ParsedLine>> parsed = fromWorking
        ? parseReadings(workingPath, working, true, header->fourGuides() ? 8 : 4, fault)
        : parseReadings(tablePath, *tableBytes, false, 2, fault);
    if (!parsed)
        return parsed.error();

    Survey s;
    s.header = *header;
    // The lines the header asks for, in header order. Their count becomes linesExpected.
    s.lines = Survey::expectedLines(*header, &s.linesNeeded);
    s.linesExpected = int(s.lines.size());
    // Keyed by the depth text, so a parsed depth such as "050.5;" is looked up directly.
    QHash<QByteArray, int> byDepth;
    for (int i = 0; i < s.lines.size(); ++i)
        byDepth.insert(depthField(s.lines[i].depth), i);
    const QString readFrom = fromWorking ? workingPath : tablePath;
    QSet<int> seen;
    for (const ParsedLine &p : *parsed) {
        const auto at = byDepth.constFind(p.depth);
        if (at == byDepth.constEnd())
            return fault(readFrom, p.fileLine, QStringLiteral("the depth %1 is not one the header's depth %2 asks for")
                                                   .arg(QString::fromLatin1(p.depth.chopped(1)),
                                                        QString::fromLatin1(depthForDisplay(header->value(F::depth)))));
        // Each expected depth may be filled at most once.
        if (seen.contains(*at))
            return fault(readFrom, p.fileLine, QStringLiteral("the depth %1 comes twice")
                                                   .arg(QString::fromLatin1(p.depth.chopped(1))));
        seen.insert(*at);
        s.lines[*at].raw = rawLine(p.words);
    }
    // Every expected line that no file filled gets this reason.
    for (SurveyLine &l : s.lines)
        if (l.missing())
            l.missingWhy = QStringLiteral("not in the export files");
    // The files actually read. The working file is listed only when its readings were used.
    s.files = {headerPath, tablePath};
    if (fromWorking)
        s.files << workingPath;
    return s;
}

} // namespace

ArchiveResult<Survey> readExportFiles(const QString &anyOfTheFiles)
{
    return readFiles(anyOfTheFiles);
}

ArchiveResult<Survey> readExportBytes(const ExportFileBytes &headerFile, const ExportFileBytes &tableFile,
                                      const ExportFileBytes &workingFile)
{
    return readBytes(headerFile, tableFile, workingFile);
}

// Returns one path per download, in the order found; anything not searched, missing or not an
// export file is appended to *problems. Within a folder the files found come in full-path order.
QStringList findExportSets(const QStringList &paths, QStringList *problems)
{
    QStringList sets;
    QSet<QString> stems;
    auto add = [&](const QString &file) {
        const QFileInfo info(file);
        const QString name = info.fileName();
        // One entry per download: a header file and its table are one.
        const QString key = isWorkingFileName(name) ? info.absoluteFilePath()
                                                    : info.absoluteFilePath().chopped(headerSuffix.size());
        if (!stems.contains(key)) {
            stems.insert(key);
            sets << info.absoluteFilePath();
        }
    };
    for (const QString &p : paths) {
        const QFileInfo info(p);
        if (info.isDir()) {
            QStringList found;
            searchFolder(info.absoluteFilePath(), &found, problems);
            found.sort();
            for (const QString &f : found)
                add(f);
        } else if (!info.exists()) {
            *problems << QStringLiteral("%1: no such file or folder").arg(shown(p));
        } else if (!isExportFileName(info.fileName())) {
            *problems << QStringLiteral("%1: not an export file (…dat.dat, …num.dat or datiram.dat)").arg(shown(p));
        } else {
            add(p);
        }
    }
    return sets;
}
