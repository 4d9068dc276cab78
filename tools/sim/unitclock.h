// The unit's real-time clock: set once, then it runs on with the host's
// monotonic time.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QElapsedTimer>

#include <optional>

class UnitClock {
public:
    explicit UnitClock(const std::optional<QDateTime> &start);

    // The clock as the unit sends it: YYMMDDhhmmss.
    QByteArray text() const;

    // Sets the clock from YYMMDDhhmmss; false (and nothing changed) when the
    // text is not a valid date and time.
    bool set(QByteArrayView text);

    // YYMMDDhhmmss (years 2000..2099) to a date-time kept in UTC so that no
    // daylight-saving jump ever shows; nullopt when invalid.
    static std::optional<QDateTime> parse(QByteArrayView text);

private:
    QDateTime base_;
    QElapsedTimer sinceBase_;
};
