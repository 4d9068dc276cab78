#include "serveraddress.h"

#include <QList>
#include <algorithm>
#include <utility>

namespace {

bool endsUserPart(QChar c)
{
    return c.isSpace() || c == u'/' || c == u'?' || c == u'&' || c == u'#';
}

// The spans [from, to) of passwords written as "user:password@": for each
// '@', the text back to the first ':' of its part of the address (which ends
// at a blank, '/', '?', '&' or '#'). An address that is not well formed is
// looked through the same way, so that a typing slip shows no password.
QList<std::pair<qsizetype, qsizetype>> userPasswords(const QString &address)
{
    QList<std::pair<qsizetype, qsizetype>> spans;
    qsizetype partStart = 0;
    for (qsizetype i = 0; i < address.size(); ++i) {
        const QChar c = address.at(i);
        if (endsUserPart(c)) {
            partStart = i + 1;
            continue;
        }
        if (c != u'@')
            continue;
        const qsizetype colon = address.indexOf(u':', partStart);
        // "bob:p@ss@host": the spans to each '@' overlap; the password is
        // all of them, to the last '@'.
        if (colon >= 0 && colon + 1 < i)
            spans.append({colon + 1, i});
    }
    return spans;
}

// The spans of the values of "password=" parameters (any case).
QList<std::pair<qsizetype, qsizetype>> passwordParameters(const QString &address)
{
    QList<std::pair<qsizetype, qsizetype>> spans;
    const qsizetype query = address.indexOf(u'?');
    if (query < 0)
        return spans;
    qsizetype from = query + 1;
    while (from <= address.size()) {
        qsizetype end = address.indexOf(u'&', from);
        if (end < 0)
            end = address.size();
        const QString item = address.mid(from, end - from);
        const qsizetype eq = item.indexOf(u'=');
        if (eq >= 0 && eq + 1 < item.size()
            && item.left(eq).trimmed().compare(QLatin1String("password"), Qt::CaseInsensitive) == 0)
            spans.append({from + eq + 1, end});
        from = end + 1;
    }
    return spans;
}

} // namespace

QString maskedAddress(const QString &address)
{
    QList<std::pair<qsizetype, qsizetype>> spans = userPasswords(address) + passwordParameters(address);
    std::sort(spans.begin(), spans.end());
    // Spans that meet or overlap are one.
    QList<std::pair<qsizetype, qsizetype>> merged;
    for (const auto &s : spans) {
        if (!merged.isEmpty() && s.first <= merged.last().second)
            merged.last().second = std::max(merged.last().second, s.second);
        else
            merged.append(s);
    }
    QString shown = address;
    for (auto it = merged.crbegin(); it != merged.crend(); ++it)
        shown.replace(it->first, it->second - it->first, QStringLiteral("***"));
    return shown;
}

bool addressCarriesPassword(const QString &address)
{
    return !userPasswords(address).isEmpty() || !passwordParameters(address).isEmpty();
}
