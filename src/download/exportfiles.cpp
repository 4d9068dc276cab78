/*
 * Turns a block's header texts and raw memory lines into the bytes of the three export files and
 * works out their names. Every record is built blank to its fixed width, and put() lays each field
 * in at its offset. The survey header file gets one record per header text with a blank record
 * between them, and the working file gets one ExportLine per reading line after its two opening
 * records. The readings table is derived from a finished working file, never from the unit
 * directly, so it can only be made after the working file.
 */
#include "exportfiles.h"

namespace {

using F = BlockHeader::Field;

// Copies `value` into `record` at `at`, cut to `width`; the rest stays blank.
void put(QByteArray &record, int at, int width, const QByteArray &value)
{
    // Only the overlap is copied, so a longer value is cut and a shorter one leaves the record's
    // blanks after it.
    const int n = qMin(width, int(value.size()));
    for (int i = 0; i < n; ++i)
        record[at + i] = value[i];
}

int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    return -1;
}

// Characters 1-2, 3-4 and 5-6 of a date or time with `sep` between them.
QByteArray threePairs(const QByteArray &text, char sep)
{
    return text.mid(0, 2) + sep + text.mid(2, 2) + sep + text.mid(4, 2);
}

} // namespace

QByteArray ExportLine::record() const
{
    QByteArray r(size, ' ');
    put(r, 0, textWidth, text);
    put(r, depthAt, depthWidth, depth);
    for (int i = 0; i < values; ++i)
        put(r, valuesAt + i * valueWidth, valueWidth, value[size_t(i)]);
    // The byte after the carriage return is left as the blank that record started with.
    r[size - 2] = '\r';
    return r;
}

QByteArray ExportHeaderLine::record() const
{
    QByteArray r(size, ' ');
    put(r, 0, size - 2, text);
    r[size - 2] = '\r';
    return r;
}

QString readingText(QStringView hex)
{
    if (hex.size() != 4)
        return {};
    std::array<int, 4> d{};
    for (int i = 0; i < 4; ++i) {
        d[size_t(i)] = hexValue(hex[i]);
        if (d[size_t(i)] < 0)
            return {};
    }
    QChar sign = u'-';
    // Bit 15 is the top bit of the first digit; clearing it leaves at most 7FFF = 32767, so five
    // digits always fit.
    if (d[0] & 8) {
        sign = u'+';
        d[0] -= 8;
    }
    const int magnitude = d[0] * 4096 + d[1] * 256 + d[2] * 16 + d[3];
    return sign + QStringLiteral("%1").arg(magnitude, 5, 10, QLatin1Char('0'));
}

QByteArray depthForDisplay(const QByteArray &depth)
{
    return depth.left(3) + '.' + depth.mid(3, 1);
}

QByteArray depthField(double depth)
{
    // 5.5 gives "5.5", padded to "005.5" and then "005.5;", six bytes in the seven-byte depth
    // field.
    return QByteArray::number(depth, 'f', 1).rightJustified(5, '0') + ';';
}

bool depthLeft(double depth, bool halfMetreSteps)
{
    return halfMetreSteps ? depth >= 0.5 : depth > 0;
}

int readingLinesNeeded(double depth, bool halfMetreSteps)
{
    int lines = 0;
    // With half-metre steps, 2.0 m gives 2.0, 1.5, 1.0 and 0.5, so 4 lines; with metre steps, 2.5
    // m gives 2.5, 1.5 and 0.5, so 3 lines.
    while (lines < maxReadingLines && depthLeft(depth, halfMetreSteps)) {
        ++lines;
        depth -= depthStep(halfMetreSteps);
    }
    return lines;
}

QByteArray surveyHeaderFile(const SurveyHeader &h)
{
    const QByteArray titled[] = {
        "Cliente: ;" + h.value(F::client),
        "Cantiere:;" + h.value(F::site),
        "N. Tubo: ;" + h.value(F::tubeNo),
        "Prof.:;" + depthForDisplay(h.value(F::depth)),
        "Passo:;" + h.value(F::step),
        "N. Guide: ;" + h.value(F::guidesNo),
        "Nord:;" + h.value(F::north),
        "N. Lett.:;" + h.value(F::readoutNo),
        "Data: ;" + threePairs(h.value(F::date), '/'),
        "Ora:;" + threePairs(h.value(F::time), ':'),
    };
    QByteArray file;
    for (const QByteArray &text : titled) {
        // The blank record goes only between two texts, giving 10 texts and 9 blanks, 19 records
        // of 42 bytes.
        if (!file.isEmpty())
            file += ExportHeaderLine{}.record();
        file += ExportHeaderLine{text}.record();
    }
    return file;
}

QByteArray workingFileStart()
{
    ExportLine title;
    title.text = QByteArrayLiteral("Profondit\xE0;S1;S2");
    return title.record() + ExportLine{}.record();
}

QByteArray readingRecord(double depth, const QByteArray &memoryLine, bool fourGuides)
{
    ExportLine line;
    line.depth = depthField(depth);
    const int words = fourGuides ? 8 : 4;
    for (int k = 0; k < words; ++k) {
        // Word k: byte 2k, then byte 2k + 1.
        const QByteArray hex = memoryLine.mid(2 * k, 2).toHex().toUpper();
        // A memory line too short for word k yields fewer than four digits, so the field holds
        // just ";".
        line.value[size_t(k)] = ';' + readingText(QString::fromLatin1(hex)).toLatin1();
    }
    return line.record();
}

QByteArray readingsTable(const QByteArray &workingFile)
{
    // Values 3 to 8 span bytes 63 to 110; the carriage return at 111 is kept.
    constexpr int blankFrom = ExportLine::valuesAt + 2 * ExportLine::valueWidth;
    constexpr int blankTo = ExportLine::valuesAt + ExportLine::values * ExportLine::valueWidth;
    // A partial record at the end of the working file is dropped by the integer division.
    const int records = int(workingFile.size() / ExportLine::size);
    QByteArray table;
    table.reserve(records * ExportLine::size);
    for (int i = records - 1; i >= 0; --i) {
        QByteArray r = workingFile.mid(qsizetype(i) * ExportLine::size, ExportLine::size);
        for (int j = ExportLine::depthAt; j < ExportLine::depthAt + ExportLine::depthWidth; ++j)
            if (r[j] == ',')
                r[j] = '.';
        for (int j = blankFrom; j < blankTo; ++j)
            r[j] = ' ';
        table += r;
    }
    return table;
}

ExportFileNames exportFileNames(const QString &stem, const QString &mark)
{
    const QString dat = mark + QStringLiteral(".dat");
    // With an empty mark, stem "A-" gives "A-dat.dat", "datiram.dat" and "A-num.dat".
    return {stem + QStringLiteral("dat") + dat, QStringLiteral("datiram") + dat, stem + QStringLiteral("num") + dat};
}

QString exportStem(const SurveyHeader &h)
{
    const QByteArray stem = h.value(F::client) + '-' + h.value(F::site) + '-' + h.value(F::tubeNo) + '-'
        + h.value(F::readoutNo) + '-';
    return safeFileStem(QString::fromLatin1(stem));
}

QString safeFileStem(const QString &stem)
{
    static const QString forbidden = QStringLiteral("/\\:*?\"<>|");
    QString safe = stem;
    // An empty stem stays empty, since dotsOnly starts false for it.
    bool dotsOnly = !safe.isEmpty();
    for (QChar &c : safe) {
        const char16_t u = c.unicode();
        if (u < 0x20 || (u >= 0x7F && u <= 0x9F) || forbidden.contains(c))
            c = u'_';
        // The check comes after the replacement, so a replaced character never counts as a dot and
        // only names such as ".." become "__".
        dotsOnly = dotsOnly && c == u'.';
    }
    if (dotsOnly)
        safe.fill(u'_');
    return safe;
}
