#include "settings.h"

#include "core/manager.h"
#include "core/operator.h"
#include "core/blockheader.h"
#include "core/delayfilter.h"
#include "link/protocol.h"
#include "wakeforsetting.h"

namespace {

constexpr int writePause = 2; // ticks after the delay command

} // namespace

void filterDelay(Manager &m)
{
    // Setting the field runs the filter again on the window; it then finds
    // nothing to change.
    m.setField(EditorField::delay, filteredDelay(m.field(EditorField::delay)));
}

Delay Delay::fromText(const QString &text)
{
    // As the delay field takes it: cut to the field's length, what the unit
    // cannot hold dropped, the filter, then the number the rest begins with.
    QString cut = text.left(fieldLimit(EditorField::delay));
    cut.removeIf([](QChar c) { return !storableText(QStringView(&c, 1)); });
    return {leadingValue(filteredDelay(cut))};
}

Outcome writeDelay(Manager &m, Delay delay)
{
    Manager::Exclusive guard(m);
    if (!guard)
        return Outcome::Busy;

    if (!delayInRange(delay.seconds)) {
        m.op().notice(text::delayIncorrect);
        return Outcome::BadInput;
    }
    const QByteArray command = protocol::cycleDelay(QByteArray::number(delay.seconds + 30, 'g', 15));

    return sendSetting(m, command, writePause) ? Outcome::Done : Outcome::NotConnected;
}

Outcome writeDelay(Manager &m)
{
    // The number the field begins with; a pasted 3.5 is taken as it is.
    return writeDelay(m, Delay{leadingValue(m.field(EditorField::delay))});
}
