#include "setupbuttons.h"

#include "clockcheck.h"
#include "editorio.h"
#include "manager.h"

#include "core/delayfilter.h"
#include "core/operator.h"
#include "settings/settings.h"

namespace {

// The clock fields in the order the window shows them: DD MM YY hh mm ss.
constexpr EditorField shownOrder[] = {EditorField::clockDay, EditorField::clockMonth, EditorField::clockYear,
                                      EditorField::clockHour, EditorField::clockMinute, EditorField::clockSecond};

} // namespace

Outcome readClock(Manager &m)
{
    // A unit that falls silent leaves the fields showing what they showed.
    const ClockRead read = readUnitClock(m.unit);
    if (read.outcome == Outcome::Done)
        for (int i = 0; i < 6; ++i)
            m.setField(shownOrder[i], read.clock.fields[size_t(i)]);
    return read.outcome;
}

Outcome writeClock(Manager &m)
{
    if (m.running())
        return Outcome::Busy;
    // A clock the unit cannot keep (an empty field, 30 February, 25:00) is
    // refused before anything is asked or sent.
    if (const QString problem = clockFieldsProblem(m); !problem.isEmpty()) {
        m.op().alert(problem);
        return Outcome::BadInput;
    }
    auto value = [&m](EditorField b) { return m.field(b).toInt(); };
    const ClockSetting clock{value(EditorField::clockYear), value(EditorField::clockMonth),
                             value(EditorField::clockDay),  value(EditorField::clockHour),
                             value(EditorField::clockMinute), value(EditorField::clockSecond)};
    return writeUnitClock(m.unit, clock);
}

void fillPcClock(Manager &m, const QDateTime &now)
{
    const ClockSetting c = ClockSetting::fromDateTime(now);
    const int shown[] = {c.day, c.month, c.year, c.hour, c.minute, c.second};
    for (int i = 0; i < 6; ++i)
        m.setField(shownOrder[i], twoDigits(shown[i]));
}

void filterDelay(Manager &m)
{
    // Setting the field runs the filter again on the window; it then finds
    // nothing to change.
    m.setField(EditorField::delay, filteredDelay(m.field(EditorField::delay)));
}

Outcome writeDelay(Manager &m)
{
    // The number the field begins with; a pasted 3.5 is taken as it is.
    return writeDelay(m.unit, Delay{leadingValue(m.field(EditorField::delay))});
}

Outcome resetZeroGain(Manager &m)
{
    if (m.running())
        return Outcome::Busy;
    // The editor is stored as the block it shows before anything is asked.
    // A header file that cannot be written is reported; the unit's zero and
    // gain can be reset all the same.
    if (!saveEditorHeader(m, Fields::All))
        reportHeaderFileUnwritable(m);
    const ZeroGainChannels channels;
    const Outcome outcome = resetZeroGain(m.unit, channels);
    if (outcome == Outcome::Cancelled || outcome == Outcome::Busy)
        return outcome;
    // The editor carries the channel values into the next header it saves;
    // its current block stays the block it shows.
    m.setField(EditorField::gain1, channels.gain1);
    m.setField(EditorField::zero1, channels.zero1);
    m.setField(EditorField::gain2, channels.gain2);
    m.setField(EditorField::zero2, channels.zero2);
    m.setField(EditorField::point, channels.point);
    return outcome;
}
