#include "editorstate.h"

#include "core/blockheader.h"

namespace {

struct FieldInfo {
    int limit;
    const char *initial;
};

// limit, initial text; in the order of EditorField
constexpr std::array<FieldInfo, editorFieldCount> infos{{
    {2, "01"}, // block
    {8, ""},   // client
    {8, ""},   // site
    {4, ""},   // tubeNo
    {3, ""},   // depthMetres
    {1, "0"},  // depthTenths
    {1, ""},   // step
    {1, "2"},  // guidesNo
    {4, ""},   // north
    {2, ""},   // readoutNo
    {6, ""},   // date
    {6, ""},   // time
    {7, ""},   // gain1
    {7, ""},   // gain2
    {7, ""},   // zero1
    {7, ""},   // zero2
    {1, ""},   // point
    {2, "01"}, // downloadBlock
    {6, "3"},  // delay
    {2, ""},   // clockDay
    {2, ""},   // clockMonth
    {2, ""},   // clockYear
    {2, ""},   // clockHour
    {2, ""},   // clockMinute
    {2, ""},   // clockSecond
}};

} // namespace

int fieldLimit(EditorField field) { return infos[size_t(field)].limit; }
QString fieldInitial(EditorField field) { return QString::fromLatin1(infos[size_t(field)].initial); }

EditorState::EditorState(QObject *parent) : QObject(parent)
{
    for (int i = 0; i < editorFieldCount; ++i)
        m_text[size_t(i)] = fieldInitial(EditorField(i));
}

void EditorState::setText(EditorField field, const QString &text)
{
    // What the header file and the unit cannot hold never gets in (the
    // window refuses it as it is typed).
    QString cut = text.left(fieldLimit(field));
    if (!storableText(cut))
        cut.removeIf([](QChar c) { return !storableText(QStringView(&c, 1)); });
    QString &slot = m_text[size_t(field)];
    if (slot == cut)
        return;
    slot = cut;
    emit changed(field, cut);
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
