/*
 * Encodes and decodes the unit's 16-bit sign-and-magnitude readings and splits a 16-byte line into
 * eight words. A survey is built from its header: expectedLines walks down from the header depth
 * one step at a time to list the lines needed. The export bytes are built from the lines that were
 * read: the working file first, then the readings table derived from it.
 */
#include "survey.h"

#include "core/editorstate.h"

#include <cmath>

QByteArray Reading::text() const
{
    // Word 0x84D2 (sign set, magnitude 1234) gives "+01234"; the largest magnitude, 32767, still
    // fits five digits.
    return (positive() ? QByteArray("+") : QByteArray("-"))
        + QByteArray::number(magnitude()).rightJustified(5, '0');
}

std::optional<Reading> Reading::fromText(QByteArrayView text)
{
    if (text.size() != 6 || (text[0] != '+' && text[0] != '-'))
        return std::nullopt;
    int magnitude = 0;
    for (int i = 1; i < 6; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return std::nullopt;
        magnitude = magnitude * 10 + (text[i] - '0');
    }
    // "+32768" is refused because it would reach the sign bit.
    if (magnitude > 0x7FFF)
        return std::nullopt;
    // "-00000" gives word 0 and "+00000" gives 0x8000.
    return Reading{quint16((text[0] == '+' ? 0x8000 : 0) | magnitude)};
}

Reading SurveyLine::reading(int k) const
{
    // A missing line or a k outside 0..7 gives word 0, which reads as "-00000".
    if (missing() || k < 0 || k > 7)
        return {};
    // Bytes 0x81 and 0x02 at k = 0 give 0x8102, "+00258"; the quint8 casts keep a high char from
    // sign-extending.
    return Reading{quint16((quint8(raw[2 * k]) << 8) | quint8(raw[2 * k + 1]))};
}

int Survey::linesRead() const
{
    int n = 0;
    for (const SurveyLine &l : lines)
        n += l.missing() ? 0 : 1;
    return n;
}

double Survey::depth() const
{
    return leadingValue(QString::fromLatin1(depthForDisplay(header.value(BlockHeader::depth))));
}

bool Survey::complete() const
{
    for (const QByteArray &h : headerLines)
        if (h.isEmpty())
            return false;
    // A survey is complete only with all ten header lines and as many read lines as expected.
    return linesRead() == linesExpected;
}

QByteArray Survey::surveyHeaderBytes() const
{
    return surveyHeaderFile(header);
}

QByteArray Survey::workingFileBytes() const
{
    QByteArray bytes = workingFileStart();
    for (const SurveyLine &l : lines)
        if (!l.missing())
            bytes += readingRecord(l.depth, l.raw, fourGuides());
    return bytes;
}

QByteArray Survey::readingsTableBytes() const
{
    return readingsTable(workingFileBytes());
}

QList<SurveyLine> Survey::expectedLines(const SurveyHeader &header, int *needed)
{
    const bool half = header.halfMetreSteps();
    double depth = leadingValue(QString::fromLatin1(depthForDisplay(header.value(BlockHeader::depth))));
    if (needed) {
        // Without the block's 240-line cap: a survey deeper than the block holds.
        int n = 0;
        // This count walks the same steps without the line cap, stopping at 100000.
        for (double d = depth; depthLeft(d, half) && n < 100000; d -= depthStep(half))
            ++n;
        *needed = n;
    }
    QList<SurveyLine> lines;
    for (int index = 0; index < maxReadingLines && depthLeft(depth, half); ++index) {
        SurveyLine l;
        l.index = index;
        l.depth = depth;
        lines << l;
        depth -= depthStep(half);
    }
    return lines;
}
