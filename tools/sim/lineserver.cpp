/*
 * Pumps bytes between the pseudo-terminal master and the Unit. readLine stamps each received byte
 * with the time it would have arrived and queues it in incoming_, and deliverDue hands the bytes
 * to the unit when they fall due. The unit's replies come in through send into outgoing_, and
 * writeDue writes whatever is due. run repeats watch, deliver and write, then sleeps in ppoll
 * until the next due byte, new input, a port change or a signal. lastIn_ and lastOut_ make each
 * new chunk start after the previous one in the same direction.
 */
#include "lineserver.h"

#include "bytelog.h"
#include "pty.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <unistd.h>

namespace {

// One byte at 9600 baud with start and stop bits: 10 bits.
constexpr std::chrono::nanoseconds PacedByteTime(1'041'667);

// A negative duration becomes zero, so a time already past gives an immediate timeout. For example
// 1,500,000,000 ns gives {1 s, 500,000,000 ns}.
timespec toTimespec(std::chrono::nanoseconds d)
{
    if (d.count() < 0)
        d = {};
    return timespec{time_t(d.count() / 1'000'000'000), long(d.count() % 1'000'000'000)};
}

} // namespace

// byteTime_ is zero when not paced, so every byte of a chunk falls due at the same moment. Paced,
// it is 10 bits at 9600 baud: 1,041,667 ns.
LineServer::LineServer(PseudoTerminal *line, ByteLog *log, bool pace, std::function<void()> onMemoryChanged)
    : line_(line), log_(log), onMemoryChanged_(std::move(onMemoryChanged)),
      byteTime_(pace ? Clock::duration(PacedByteTime) : Clock::duration::zero())
{
}

void LineServer::send(const QByteArray &bytes, int delayMs)
{
    // A reply starts at now plus its delay, or when the previous reply ends if that is later.
    // Paced with delay 0 and an empty queue, three bytes fall due at about 1.04, 2.08 and 3.13 ms
    // from now.
    Clock::time_point at = std::max(Clock::now() + std::chrono::milliseconds(delayMs), lastOut_);
    for (char byte : bytes) {
        at += byteTime_;
        outgoing_.push_back({byte, at});
    }
    lastOut_ = at;
}

void LineServer::note(const QString &text)
{
    log_->note(text);
}

void LineServer::memoryChanged()
{
    onMemoryChanged_();
}

bool LineServer::portOpen() const
{
    // When the pseudo-terminal is not watched for opens, the port counts as always open.
    return !line_->watching() || line_->openCount() > 0;
}

void LineServer::watchPort()
{
    if (!line_->watching())
        return;
    // Every change in turn: a close and a quick reopen are two notes.
    bool wasOpen = portOpen();
    for (int count : line_->readWatchEvents()) {
        const bool open = count > 0;
        if (open == wasOpen)
            continue;
        wasOpen = open;
        log_->note(open ? QStringLiteral("port opened") : QStringLiteral("port closed"));
        if (!open)
            line_->discardUnread();
    }
}

void LineServer::readLine(Clock::time_point now)
{
    char buffer[1024];
    const ssize_t got = ::read(line_->masterFd(), buffer, sizeof buffer);
    // EIO from the master pauses reading: for 100 ms the master is left out of ppoll and only the
    // timer wakes the loop.
    if (got < 0 && errno == EIO)
        hangupUntil_ = now + std::chrono::milliseconds(100);
    if (got <= 0)
        return;
    const QByteArray chunk(buffer, got);
    log_->received(chunk);
    // Received bytes line up after those still queued, one byte time apart, as they would on a
    // real line.
    Clock::time_point at = std::max(now, lastIn_);
    for (char byte : chunk) {
        at += byteTime_;
        incoming_.push_back({byte, at});
    }
    lastIn_ = at;
}

void LineServer::deliverDue(Clock::time_point now)
{
    while (!incoming_.empty() && incoming_.front().at <= now) {
        const char byte = incoming_.front().byte;
        incoming_.pop_front();
        if (unit_)
            unit_->receive(byte);
    }
}

bool LineServer::writeDue(Clock::time_point now)
{
    QByteArray chunk;
    // outgoing_ is in time order, so the due bytes are a prefix of it and the scan stops at the
    // first byte not yet due.
    for (const TimedByte &b : outgoing_) {
        if (b.at > now)
            break;
        chunk.append(b.byte);
    }
    if (chunk.isEmpty())
        return true;
    // With nobody on the port the due bytes are logged as sent, noted as lost and dropped, as a
    // real line would lose them.
    if (!portOpen()) {
        log_->sent(chunk);
        log_->note(QStringLiteral("lost %1 bytes (port closed)").arg(chunk.size()));
        outgoing_.erase(outgoing_.begin(), outgoing_.begin() + chunk.size());
        return true;
    }
    const ssize_t written = ::write(line_->masterFd(), chunk.constData(), size_t(chunk.size()));
    if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
        return false;  // the line is full: wait until it takes more
    if (written <= 0) {
        // The line refuses the bytes for good: they are lost, as on a real
        // line, and nothing is left due that would wake the loop at once.
        const int error = errno;
        log_->sent(chunk);
        log_->note(QStringLiteral("lost %1 bytes (write error: %2)")
                       .arg(chunk.size())
                       .arg(QString::fromLocal8Bit(std::strerror(error))));
        outgoing_.erase(outgoing_.begin(), outgoing_.begin() + chunk.size());
        return true;
    }
    // A partial write removes only the bytes taken; false then makes run poll for POLLOUT instead
    // of setting a timer.
    log_->sent(chunk.left(written));
    outgoing_.erase(outgoing_.begin(), outgoing_.begin() + written);
    return written == chunk.size();
}

void LineServer::run(const volatile std::sig_atomic_t *stop, const sigset_t *waitMask)
{
    while (!*stop) {
        Clock::time_point now = Clock::now();
        watchPort();
        deliverDue(now);
        const bool lineFree = writeDue(Clock::now());

        pollfd fds[2];
        nfds_t count = 0;
        // During a hang-up pause the master is not polled at all; fds[0] may then be the watch
        // descriptor, which is why the checks after ppoll test hungUp first.
        const bool hungUp = now < hangupUntil_;
        if (!hungUp)
            fds[count++] = {line_->masterFd(), short(POLLIN | (lineFree ? 0 : POLLOUT)), 0};
        if (line_->watchFd() >= 0)
            fds[count++] = {line_->watchFd(), POLLIN, 0};

        std::optional<Clock::time_point> wakeAt;
        const auto earliest = [&](Clock::time_point t) { wakeAt = wakeAt ? std::min(*wakeAt, t) : t; };
        if (!incoming_.empty())
            earliest(incoming_.front().at);
        // Queued output sets a wake time only while the line takes bytes; when it is full, POLLOUT
        // on the master wakes the loop instead.
        if (!outgoing_.empty() && lineFree)
            earliest(outgoing_.front().at);
        if (hungUp)
            earliest(hangupUntil_);
        timespec timeout{};
        if (wakeAt)
            timeout = toTimespec(*wakeAt - now);

        // waitMask unblocks the stop signals only inside ppoll. With nothing due, ppoll waits with
        // no timeout until a descriptor or a signal wakes it.
        const int ready = ::ppoll(fds, count, wakeAt ? &timeout : nullptr, waitMask);
        if (ready <= 0)
            continue;  // timeout, or a signal: loop re-checks *stop
        now = Clock::now();
        watchPort();  // an open comes before the bytes written after it
        if (!hungUp && (fds[0].revents & POLLIN))
            readLine(now);
        else if (!hungUp && (fds[0].revents & (POLLHUP | POLLERR)))
            hangupUntil_ = now + std::chrono::milliseconds(100);
    }
}
