#include "settings.h"

#include "core/blockheader.h"
#include "core/delayfilter.h"
#include "core/editorstate.h"
#include "core/operator.h"
#include "core/unit.h"
#include "link/protocol.h"
#include "wakeforsetting.h"

namespace {

constexpr int writePause = 2; // ticks after the delay command

} // namespace

Delay Delay::fromText(const QString &text)
{
    // As the delay field takes it: cut to the field's length, what the unit
    // cannot hold dropped, the filter, then the number the rest begins with.
    QString cut = text.left(fieldLimit(EditorField::delay));
    cut.removeIf([](QChar c) { return !storableText(QStringView(&c, 1)); });
    return {leadingValue(filteredDelay(cut))};
}

Outcome writeDelay(Unit &m, Delay delay)
{
    return m.run([&](Exchange &x) {
        if (!delayInRange(delay.seconds)) {
            m.op().notice(text::delayIncorrect);
            return Outcome::BadInput;
        }
        const QByteArray command = protocol::cycleDelay(QByteArray::number(delay.seconds + 30, 'g', 15));
        return sendSetting(m, x, command, writePause) ? Outcome::Done : Outcome::NotConnected;
    });
}
