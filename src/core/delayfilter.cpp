#include "delayfilter.h"

#include <QRegularExpression>

namespace {

// A plain decimal number, blanks around it allowed: "5", " 5", "+5", "3.5".
// The point is the only decimal separator, whatever the language settings.
bool isNumber(const QString &text)
{
    static const QRegularExpression number(
        QStringLiteral(R"(^\s*[+-]?(\d+\.?\d*|\.\d+)\s*$)"));
    return number.match(text).hasMatch();
}

} // namespace

bool delayInRange(double seconds)
{
    return seconds > 2 && seconds < 10;
}

QString filteredDelay(const QString &text)
{
    // A last "." or "," is dropped (and again on what is left, as the field
    // filters its own changes too), then anything but a delay is wiped.
    QString t = text;
    while (t.endsWith(u'.') || t.endsWith(u','))
        t.chop(1);
    if (isNumber(t) && delayInRange(t.trimmed().toDouble()))
        return t;
    return {};
}
