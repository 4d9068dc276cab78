/*
 * Emulates the unit's serial protocol one received byte at a time: a wake byte moves it from
 * Asleep to Awake, the next bytes are collected up to a carriage return, and the command is
 * dispatched by its leading text to memory reads, header and channel writes, clock access or delay
 * settings. Replies and notes go to UnitOutput. Faults taken from SimOptions alter wake answers,
 * truncate or garble replies, and end all responses after a set number of commands. A memory read
 * records the address the program will read next, and the following wake uses it to choose a
 * per-address wake reply.
 */
#include "unit.h"

#include "unitclock.h"
#include "unitmemory.h"

namespace {

constexpr char WakeByte = '}';
constexpr char CarriageReturn = '\r';

// The address a download reads after `address`: the next line, except that
// the last header line (offset 90 of line 0) is followed by the first
// reading line.
int followingAddress(int address)
{
    const int inBlock = address % UnitMemory::BlockSize;
    // A line at block offset 0x90 is followed by offset 0x100 from the block start; every other
    // line by the next LineSize bytes.
    if (inBlock == 0x90)
        return address - inBlock + 0x100;
    return address + UnitMemory::LineSize;
}

QByteArray hexLine(const QByteArray &bytes)
{
    // For example, bytes 0x0a 0xff become "0A FF".
    return bytes.toHex(' ').toUpper();
}

bool isDecimal(const QByteArray &text)
{
    bool ok = false;
    text.toDouble(&ok);
    return ok && !text.isEmpty() && text.front() >= '0' && text.front() <= '9';
}

} // namespace

Unit::Unit(UnitMemory *memory, UnitClock *clock, const SimOptions &options, UnitOutput *output)
    : memory_(memory), clock_(clock), options_(options), output_(output)
{
}

void Unit::receive(char byte)
{
    // After a hangup, or with --silent, every byte is dropped without a note.
    if (gone_ || options_.silent)
        return;
    switch (state_) {
    case State::Asleep:
        if (byte == WakeByte) {
            wake();
        } else if (byte == CarriageReturn) {
            // The count includes the carriage return itself, so "xy\r" reports 3 bytes.
            output_->note(QStringLiteral("ignored %1 bytes (no wake-up)").arg(discarded_ + 1));
            discarded_ = 0;
        } else {
            ++discarded_;
        }
        return;
    case State::Awake:
        // A repeated wake byte wakes the unit again instead of starting a command.
        if (byte == WakeByte) {
            wake();
            return;
        }
        // Falls through so that this first byte becomes part of the command; once collecting, a
        // '}' is just another command byte.
        state_ = State::Collecting;
        command_.clear();
        [[fallthrough]];
    case State::Collecting:
        if (byte != CarriageReturn) {
            command_.append(byte);
            // After an over-long command the unit sleeps, so the rest of the line is counted as
            // discarded up to its carriage return.
            if (command_.size() > MaxCommandLength) {
                output_->note(QStringLiteral("ignored over-long command"));
                state_ = State::Asleep;
                discarded_ = 0;
            }
            return;
        }
        // Returning to Asleep before running the command means every command needs a fresh wake.
        state_ = State::Asleep;
        take(command_);
        return;
    }
}

void Unit::wake()
{
    ++wakeCount_;
    // The guarded address is consumed here, so only the first wake after a read sees it.
    const std::optional<int> guarded = nextReadAddress_;
    nextReadAddress_.reset();
    discarded_ = 0;

    // Silent wakes still advance wakeCount_, so --wake-reply-at numbers count them too.
    if (options_.wakeSilentAt.contains(wakeCount_)) {
        output_->note(QStringLiteral("wake silent"));
        state_ = State::Asleep;
        return;
    }
    QByteArray answer = "!";
    // A reply set for this wake's number takes precedence over one set for the guarded address.
    if (auto at = options_.wakeReplyAt.constFind(wakeCount_); at != options_.wakeReplyAt.constEnd())
        answer = *at;
    else if (guarded && options_.wakeReplyFor.contains(*guarded))
        answer = options_.wakeReplyFor.value(*guarded);
    output_->note(answer == "!" ? QStringLiteral("wake") : QStringLiteral("wake answered %1").arg(QString::fromLatin1(answer)));
    output_->send(answer, options_.wakeDelayMs);
    state_ = State::Awake;
}

void Unit::take(const QByteArray &command)
{
    execute(command);
    ++commandCount_;
    // The count includes ignored commands; with N of 1 or more, the unit goes silent after the Nth
    // command has been executed.
    if (options_.hangupAfter >= 0 && commandCount_ >= options_.hangupAfter) {
        gone_ = true;
        output_->note(QStringLiteral("gone"));
    }
}

void Unit::execute(const QByteArray &command)
{
    const QString shown = QString::fromLatin1(command);
    if (command.startsWith('a')) {
        readMemory(command);
        return;
    }
    if (command.startsWith('C')) {
        writeHeader(command);
        return;
    }
    if (command.startsWith('D')) {
        writeChannels(command);
        return;
    }
    if (command == "b000F500") {
        output_->note(QStringLiteral("closing"));
        return;
    }
    if (command.startsWith("b000F0") && isDecimal(command.mid(6))) {
        delay_ = command.mid(6);
        output_->note(QStringLiteral("delay %1").arg(QString::fromLatin1(delay_)));
        return;
    }
    if (command == "H") {
        output_->note(QStringLiteral("clock read"));
        // Keyed by ClockReplyKey so that --cut-reply H=K can truncate the clock reply.
        reply(clock_->text() + "\r\n", SimOptions::ClockReplyKey);
        return;
    }
    // 'G' plus 12 characters, and only when the clock accepts them; otherwise the command falls
    // through to being ignored.
    if (command.startsWith('G') && command.size() == 13 && clock_->set(command.mid(1))) {
        output_->note(QStringLiteral("clock set %1").arg(QString::fromLatin1(command.mid(1))));
        return;
    }
    // Unrecognised commands get no reply at all, only a note.
    output_->note(QStringLiteral("ignored %1").arg(shown));
}

void Unit::readMemory(const QByteArray &command)
{
    // Only "a" followed by exactly five address digits is accepted.
    const auto address = command.size() == 6 ? parseMemoryAddress(QByteArrayView(command).sliced(1)) : std::nullopt;
    if (!address) {
        output_->note(QStringLiteral("ignored %1").arg(QString::fromLatin1(command)));
        return;
    }
    output_->note(QStringLiteral("read %1").arg(QString::fromLatin1(formatMemoryAddress(*address))));
    // Set even when garbage is served, so the next wake is keyed to the line after this one.
    nextReadAddress_ = followingAddress(*address);
    if (const auto bad = options_.badHex.constFind(*address);
        bad != options_.badHex.constEnd() && (*bad < 0 || badHexServed_[*address] < *bad)) {
        ++badHexServed_[*address];
        QByteArray garbage = QByteArray("ZZ ").repeated(UnitMemory::LineSize);
        // Dropping the last space makes the garbage line the same length as a real hex line, which
        // also ends with " \r\n".
        garbage.chop(1);
        reply(garbage + " \r\n", *address);
        return;
    }
    reply(hexLine(memory_->line(*address)) + " \r\n", *address);
}

std::optional<int> Unit::pageOf(const QByteArray &command) const
{
    // Callers check the command length first, so the five-character slice is in range; the address
    // must lie at the start of a block.
    const auto address = parseMemoryAddress(QByteArrayView(command).sliced(1, 5));
    if (!address || *address % UnitMemory::BlockSize != 0)
        return std::nullopt;
    return *address / UnitMemory::BlockSize;
}

void Unit::writeHeader(const QByteArray &command)
{
    const auto page = command.size() == 6 + UnitMemory::HeaderWireSize ? pageOf(command) : std::nullopt;
    if (!page) {
        output_->note(QStringLiteral("ignored %1").arg(QString::fromLatin1(command)));
        return;
    }
    memory_->writeHeader(*page, QByteArrayView(command).sliced(6));
    output_->memoryChanged();  // saved before it is noted, so a note means it is on disk
    output_->note(QStringLiteral("header %1").arg(QString::fromLatin1(command.mid(1, 2))));
}

void Unit::writeChannels(const QByteArray &command)
{
    const auto page = command.size() == 6 + UnitMemory::ChannelWireSize ? pageOf(command) : std::nullopt;
    if (!page) {
        output_->note(QStringLiteral("ignored %1").arg(QString::fromLatin1(command)));
        return;
    }
    memory_->writeChannels(*page, QByteArrayView(command).sliced(6));
    output_->memoryChanged();  // saved before it is noted, so a note means it is on disk
    output_->note(QStringLiteral("zerogain %1").arg(QString::fromLatin1(command.mid(1, 2))));
}

void Unit::reply(QByteArray bytes, std::optional<int> cutKey)
{
    if (cutKey) {
        // The reply is cut to K bytes; with K of 0 nothing is sent, and a K beyond the length
        // leaves it whole.
        if (auto cut = options_.cutReply.constFind(*cutKey); cut != options_.cutReply.constEnd())
            bytes.truncate(*cut);
    }
    if (!bytes.isEmpty())
        output_->send(bytes, 0);
}
