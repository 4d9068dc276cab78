#include "settings.h"

#include "clockcheck.h"
#include "core/manager.h"
#include "core/operator.h"
#include "headers/blockheader.h"
#include "link/protocol.h"
#include "wakeforsetting.h"

namespace {

constexpr int writePause = 2;       // ticks after "G"

// The six fields in the order of the unit's clock string YYMMDDhhmmss; the
// window shows the date as DD MM YY.
constexpr Box wireOrder[] = {Box::Text2a, Box::Text1a, Box::Text13a,
                             Box::Text14a, Box::Text3a, Box::Text4a};

} // namespace

Outcome readClock(Manager &m)
{
    Manager::Exclusive guard(m);
    if (!guard)
        return Outcome::Busy;
    SerialSession &s = m.session();

    if (!wakeForSetting(m))
        return Outcome::NotConnected;
    s.send(protocol::clockRead());
    // Bounded: a unit that falls silent is reported and the fields keep
    // what they showed.
    const std::optional<QByteArray> reply = s.byteWait(protocol::clockReplyBytes);
    if (!reply)
        return Outcome::NotConnected;

    // The characters as received, two to a field; the rest is not used.
    for (int i = 0; i < 6; ++i)
        m.setBox(wireOrder[i], bytesToText(reply->mid(2 * i, 2)));
    s.end();
    return Outcome::Done;
}

Outcome writeClock(Manager &m)
{
    Manager::Exclusive guard(m);
    if (!guard)
        return Outcome::Busy;

    // A clock the unit cannot keep (an empty field, 30 February, 25:00) is
    // refused before anything is asked or sent.
    if (const QString problem = clockFieldsProblem(m); !problem.isEmpty()) {
        m.op().alert(problem);
        return Outcome::BadInput;
    }
    if (!m.op().confirm(text::activateClock))
        return Outcome::Cancelled;

    // Built before the wait for the unit, from the checked fields.
    QByteArray clock;
    for (Box b : wireOrder)
        clock += textToBytes(m.box(b));
    const QByteArray command = protocol::clockWrite(clock);

    return sendSetting(m, command, writePause) ? Outcome::Done : Outcome::NotConnected;
}

void fillPcClock(Manager &m, const QDateTime &now)
{
    const QDate d = now.date();
    const QTime t = now.time();
    m.setBox(Box::Text13a, twoDigits(d.day()));
    m.setBox(Box::Text1a, twoDigits(d.month()));
    m.setBox(Box::Text2a, twoDigits(d.year() % 100));
    m.setBox(Box::Text14a, twoDigits(t.hour()));
    m.setBox(Box::Text3a, twoDigits(t.minute()));
    m.setBox(Box::Text4a, twoDigits(t.second()));
}
