#include "boxes.h"

#include "core/blockheader.h"

namespace {

struct BoxInfo {
    const char *name;
    int limit;
    const char *initial;
};

constexpr int unlimited = 32767;

constexpr std::array<BoxInfo, boxCount> infos{{
    {"Text2", 2, "01"},
    {"Text3", 8, ""},
    {"Text4", 8, ""},
    {"Text5", 4, ""},
    {"Text6", 3, ""},
    {"Text13", 1, "0"},
    {"Text7", 1, ""},
    {"Text8", 1, "2"},
    {"Text9", 4, ""},
    {"Text10", 2, ""},
    {"Text11", 6, ""},
    {"Text12", 6, ""},
    {"Text18", 7, ""},
    {"Text19", 7, ""},
    {"Text20", 7, ""},
    {"Text21", 7, ""},
    {"Text22", 1, ""},
    {"numblocco", 2, "01"},
    {"Text1", unlimited, ""},
    {"Text17", unlimited, ""},
    {"Text16rt", 6, "3"},
    {"Text13a", 2, ""},
    {"Text1a", 2, ""},
    {"Text2a", 2, ""},
    {"Text14a", 2, ""},
    {"Text3a", 2, ""},
    {"Text4a", 2, ""},
}};

} // namespace

QString boxName(Box box) { return QString::fromLatin1(infos[size_t(box)].name); }
int boxLimit(Box box) { return infos[size_t(box)].limit; }
QString boxInitial(Box box) { return QString::fromLatin1(infos[size_t(box)].initial); }

Boxes::Boxes(QObject *parent) : QObject(parent)
{
    for (int i = 0; i < boxCount; ++i)
        m_text[size_t(i)] = boxInitial(Box(i));
}

void Boxes::setText(Box box, const QString &text)
{
    // What the header file and the unit cannot hold never gets in (the
    // window refuses it as it is typed). Text1 and Text17 only show paths
    // and addresses.
    QString cut = text.left(boxLimit(box));
    if (box != Box::Text1 && box != Box::Text17 && !storableText(cut))
        cut.removeIf([](QChar c) { return !storableText(QStringView(&c, 1)); });
    QString &slot = m_text[size_t(box)];
    if (slot == cut)
        return;
    slot = cut;
    emit changed(box, cut);
}

int leadingNumber(const QString &text)
{
    const double v = leadingValue(text);
    // Out-of-range numbers stay out of range without overflowing.
    return int(qBound(-1.0e9, v, 1.0e9));
}

double leadingValue(const QString &text)
{
    // Like the classic Val(): blanks are skipped, an optional sign, digits and
    // one decimal point; the first other character ends the number.
    QString digits;
    int i = 0;
    while (i < text.size() && text[i] == u' ')
        ++i;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        digits += text[i++];
    bool point = false;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c >= u'0' && c <= u'9')
            digits += c;
        else if (c == u'.' && !point) {
            point = true;
            digits += c;
        } else
            break;
    }
    bool ok = false;
    const double v = digits.toDouble(&ok);
    return ok ? v : 0.0;
}

QString twoDigits(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}
