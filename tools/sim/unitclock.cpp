/*
 * Keeps the clock as a UTC base instant plus a monotonic timer restarted whenever the base is set,
 * so text() is the base plus elapsed milliseconds and set() replaces both only after parse()
 * accepts the text.
 */
#include "unitclock.h"

#include <QTimeZone>

UnitClock::UnitClock(const std::optional<QDateTime> &start)
{
    if (start) {
        base_ = *start;
    } else {
        const QDateTime local = QDateTime::currentDateTime();
        // Host local wall time is relabelled as UTC with milliseconds dropped, so adding elapsed
        // time never crosses a daylight-saving jump.
        base_ = QDateTime(local.date(), QTime(local.time().hour(), local.time().minute(), local.time().second()),
                          QTimeZone::utc());
    }
    sinceBase_.start();
}

QByteArray UnitClock::text() const
{
    const QDateTime now = base_.addMSecs(sinceBase_.elapsed());
    return now.toString(QStringLiteral("yyMMddHHmmss")).toLatin1();
}

bool UnitClock::set(QByteArrayView text)
{
    const auto value = parse(text);
    if (!value)
        return false;
    base_ = *value;
    sinceBase_.restart();
    return true;
}

std::optional<QDateTime> UnitClock::parse(QByteArrayView text)
{
    if (text.size() != 12)
        return std::nullopt;
    int pairs[6];
    for (int i = 0; i < 6; ++i) {
        const char hi = text[2 * i], lo = text[2 * i + 1];
        if (hi < '0' || hi > '9' || lo < '0' || lo > '9')
            return std::nullopt;
        pairs[i] = (hi - '0') * 10 + (lo - '0');
    }
    // The two-digit year maps into 2000..2099: "240229…" gives 29 Feb 2024, while "230229…" fails
    // isValid.
    const QDate date(2000 + pairs[0], pairs[1], pairs[2]);
    const QTime time(pairs[3], pairs[4], pairs[5]);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time, QTimeZone::utc());
}
