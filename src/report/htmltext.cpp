/*
 * Escapes archive text for web pages and builds page file names from a tube's three names.
 * htmlText() checks one UTF-16 unit at a time, replacing markup characters by references and
 * disallowed controls by U+FFFD. tubePageFileName() reduces each name to a short dashed word and
 * adds a hash of the exact names.
 */
#include "htmltext.h"

#include <QCryptographicHash>

QString htmlText(const QString &text)
{
    QString out;
    // Escapes make the text longer, so an eighth extra is reserved up front.
    out.reserve(text.size() + text.size() / 8);
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'&':
            out += QLatin1String("&amp;");
            break;
        case u'<':
            out += QLatin1String("&lt;");
            break;
        case u'>':
            out += QLatin1String("&gt;");
            break;
        case u'"':
            out += QLatin1String("&quot;");
            break;
        case u'\'':
            out += QLatin1String("&#39;");
            break;
        default:
            // Tab, line feed and carriage return are text; the other controls
            // (and the non-characters) are not allowed in a document.
            if ((c.unicode() < 0x20 && c != u'\t' && c != u'\n' && c != u'\r')
                || (c.unicode() >= 0x7F && c.unicode() <= 0x9F) || c.unicode() == 0xFFFE || c.unicode() == 0xFFFF)
                out += QChar(0xFFFD);
            else
                out += c;
        }
    }
    return out;
}

QString tubePageFileName(const QString &client, const QString &site, const QString &tube)
{
    QString stem;
    for (const QString &part : {client, site, tube}) {
        QString word;
        for (const QChar c : part.toLower()) {
            if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'))
                word += c;
            else if (!word.isEmpty() && !word.endsWith(u'-'))
                word += u'-';
        }
        while (word.endsWith(u'-'))
            word.chop(1);
        if (!word.isEmpty())
            stem += (stem.isEmpty() ? QString() : QStringLiteral("-")) + word.left(24);
    }
    if (stem.isEmpty())
        stem = QStringLiteral("tube");
    // NUL separators keep ("a b", "c") and ("a", "b c") apart: both stems are "a-b-c", but the
    // hashed bytes differ.
    const QByteArray exact = client.toUtf8() + '\0' + site.toUtf8() + '\0' + tube.toUtf8();
    // The hash is the first 8 hex digits of SHA-256.
    const QByteArray hash = QCryptographicHash::hash(exact, QCryptographicHash::Sha256).toHex().left(8);
    return stem + u'-' + QString::fromLatin1(hash) + QStringLiteral(".html");
}
