/*
 * Checks the window's six clock fields before a clock write and returns the first message that
 * applies. Only when everything passes are the fields rewritten as two digits.
 */
#include "clockcheck.h"

#include "manager.h"

#include <QDate>
#include <QTime>

namespace {

const QString insertDateTime = QStringLiteral("Attention: Insert date and time");
const QString invalidDate = QStringLiteral("Attention: Invalid date");
const QString invalidTime = QStringLiteral("Attention: Invalid time");

// "7" -> 7, "07" -> 7; -1 for anything but one or two digits.
int fieldValue(const QString &t)
{
    if (t.isEmpty() || t.size() > 2)
        return -1;
    for (QChar c : t)
        if (c < u'0' || c > u'9')
            return -1;
    return t.toInt();
}

} // namespace

QString clockFieldsProblem(Manager &m)
{
    // DD MM YY hh mm ss, as the window shows them.
    const EditorField fields[] = {EditorField::clockDay, EditorField::clockMonth, EditorField::clockYear, EditorField::clockHour, EditorField::clockMinute, EditorField::clockSecond};
    int v[6];
    for (int i = 0; i < 6; ++i) {
        // Any empty field returns this message before a date or time is checked.
        if (m.field(fields[i]).isEmpty())
            return insertDateTime;
        v[i] = fieldValue(m.field(fields[i]));
    }
    // The year is 2000 + YY, so "24" is 2024; 31/02/24 fails QDate and gives invalidDate.
    if (v[0] < 0 || v[1] < 0 || v[2] < 0 || !QDate(2000 + v[2], v[1], v[0]).isValid())
        return invalidDate;
    if (v[3] < 0 || v[4] < 0 || v[5] < 0 || !QTime(v[3], v[4], v[5]).isValid())
        return invalidTime;
    // Fields are rewritten only after both checks pass, e.g. "5" becomes "05".
    for (int i = 0; i < 6; ++i)
        m.setField(fields[i], twoDigits(v[i]));
    return {};
}
