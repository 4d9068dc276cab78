/*
 * Computes a survey's SHA-256 fingerprint from its header bytes, stem, line counts and each line's
 * index, depth and carried raw bytes. Also builds the newest-first sort key from the header's date
 * and time. A survey counts as imported when all its header lines are empty.
 */
#include "fingerprint.h"

#include <QCryptographicHash>

QByteArray surveyFingerprint(const Survey &s)
{
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(s.surveyHeaderBytes());
    h.addData(s.stem().toUtf8());
    h.addData(QByteArray::number(s.linesExpected) + '/' + QByteArray::number(s.linesNeeded) + '\n');
    // The words "datiram.dat" carries: 4 of a line's 8 with two guides.
    const int carried = s.fourGuides() ? 16 : 8;
    for (const SurveyLine &l : s.lines) {
        h.addData(QByteArray::number(l.index) + ':' + QByteArray::number(l.depth, 'f', 1) + ':');
        // A missing line hashes as the word "missing", not as its bytes.
        h.addData(l.missing() ? QByteArrayLiteral("missing") : l.raw.left(carried).toHex());
        h.addData(QByteArrayView("\n"));
    }
    return h.result();
}

QString surveySortKey(const Survey &s)
{
    const QByteArray d = s.header.value(BlockHeader::date).left(6);
    const QByteArray t = s.header.value(BlockHeader::time).left(6);
    auto digits = [](const QByteArray &b) {
        if (b.size() != 6)
            return false;
        for (char c : b)
            if (c < '0' || c > '9')
                return false;
        return true;
    };
    if (!digits(d))
        return QStringLiteral("");
    // Date "130524" with time "101500" gives "240513101500". A time that is not six digits gives
    // "240513".
    return QString::fromLatin1(d.mid(4, 2) + d.mid(2, 2) + d.mid(0, 2) + (digits(t) ? t : QByteArray()));
}

bool surveyImported(const Survey &s)
{
    for (const QByteArray &h : s.headerLines)
        if (!h.isEmpty())
            return false;
    return true;
}
