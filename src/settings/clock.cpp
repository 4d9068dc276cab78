#include "settings.h"

#include "core/blockheader.h"
#include "core/editorstate.h"
#include "core/operator.h"
#include "core/unit.h"
#include "link/protocol.h"
#include "wakeforsetting.h"

#include <QRegularExpression>

namespace {

constexpr int writePause = 2;       // ticks after "G"

// Where each two characters of the unit's clock string YYMMDDhhmmss go in
// that order.
constexpr int wirePair[] = {2, 1, 0, 3, 4, 5};

} // namespace

ClockSetting ClockSetting::fromDateTime(const QDateTime &when)
{
    const QDate d = when.date();
    const QTime t = when.time();
    return {d.year() % 100, d.month(), d.day(), t.hour(), t.minute(), t.second()};
}

std::optional<ClockSetting> ClockSetting::fromWire(const QString &text)
{
    static const QRegularExpression form(QStringLiteral("^[0-9]{12}$"));
    if (!form.match(text).hasMatch())
        return std::nullopt;
    auto pair = [&text](int i) { return text.mid(2 * i, 2).toInt(); };
    const ClockSetting c{pair(0), pair(1), pair(2), pair(3), pair(4), pair(5)};
    if (!QDate(2000 + c.year, c.month, c.day).isValid() || !QTime(c.hour, c.minute, c.second).isValid())
        return std::nullopt;
    return c;
}

QByteArray ClockSetting::wire() const
{
    QByteArray clock;
    for (int v : {year, month, day, hour, minute, second})
        clock += textToBytes(twoDigits(v));
    return clock;
}

QString ClockReading::dateText() const
{
    return QStringLiteral("%1/%2/%3").arg(fields[0], fields[1], fields[2]);
}

QString ClockReading::timeText() const
{
    return QStringLiteral("%1:%2:%3").arg(fields[3], fields[4], fields[5]);
}

ClockRead readUnitClock(Unit &m)
{
    return m.run([&](Exchange &x) {
        ClockRead result;
        if (!wakeForSetting(m, x)) {
            result.outcome = Outcome::NotConnected;
            return result;
        }
        SerialSession &s = x.session();
        s.send(protocol::clockRead());
        // Bounded: a unit that falls silent is reported and nothing is read.
        const std::optional<QByteArray> reply = s.byteWait(protocol::clockReplyBytes);
        if (!reply) {
            result.outcome = Outcome::NotConnected;
            return result;
        }

        // The characters as received, two to a field, without what no field
        // can show; the rest is not used.
        for (int i = 0; i < 6; ++i) {
            QString field = bytesToText(reply->mid(2 * wirePair[i], 2));
            field.removeIf([](QChar c) { return !storableText(QStringView(&c, 1)); });
            result.clock.fields[size_t(i)] = field;
        }
        return result;
    });
}

Outcome writeUnitClock(Unit &m, const ClockSetting &clock)
{
    return m.run([&](Exchange &x) {
        if (!m.op().confirm(text::activateClock))
            return Outcome::Cancelled;
        // Built before the wait for the unit.
        const QByteArray command = protocol::clockWrite(clock.wire());
        return sendSetting(m, x, command, writePause) ? Outcome::Done : Outcome::NotConnected;
    });
}
