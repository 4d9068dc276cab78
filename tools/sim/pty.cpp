/*
 * Opens a pseudo-terminal pair and sets its slave side raw at 9600 baud, keeping a slave
 * descriptor open in the simulator itself. It can point a symlink at the slave device and uses
 * inotify on the device node to count how many descriptors others hold. open() must run first,
 * because it fills devicePath_, which makeLink() and removeLink() use. The destructor removes the
 * link and closes every descriptor that was opened, so an object that failed halfway through
 * open() is still torn down correctly.
 */
#include "pty.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/inotify.h>
#include <termios.h>
#include <unistd.h>

namespace {

QString systemError(const char *what)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(errno)));
}

} // namespace

PseudoTerminal::~PseudoTerminal()
{
    removeLink();
    for (int fd : {watch_, slave_, master_})
        if (fd >= 0)
            ::close(fd);
}

bool PseudoTerminal::open(QString *error)
{
    // O_NOCTTY keeps the pseudo-terminal from becoming the simulator's controlling terminal.
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0) {
        *error = systemError("posix_openpt");
        return false;
    }
    // The slave device can only be opened after both grantpt and unlockpt succeed on the master.
    if (::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
        *error = systemError("grantpt/unlockpt");
        return false;
    }
    const char *name = ::ptsname(master_);
    if (!name) {
        *error = systemError("ptsname");
        return false;
    }
    devicePath_ = QString::fromLocal8Bit(name);
    // The slave is opened before the inotify watch exists, so the simulator's own open is never
    // counted in opens_.
    slave_ = ::open(name, O_RDWR | O_NOCTTY);
    if (slave_ < 0) {
        *error = systemError("open slave");
        return false;
    }
    termios settings{};
    if (::tcgetattr(slave_, &settings) != 0) {
        *error = systemError("tcgetattr");
        return false;
    }
    ::cfmakeraw(&settings);
    ::cfsetispeed(&settings, B9600);
    ::cfsetospeed(&settings, B9600);
    settings.c_cflag |= CLOCAL | CREAD;
    // With HUPCL cleared, the program closing the port does not hang up the line.
    settings.c_cflag &= ~HUPCL;
    if (::tcsetattr(slave_, TCSANOW, &settings) != 0) {
        *error = systemError("tcsetattr");
        return false;
    }
    // Reads on a non-blocking master return at once when nothing is pending.
    const int flags = ::fcntl(master_, F_GETFL);
    ::fcntl(master_, F_SETFL, flags | O_NONBLOCK);
    ::fcntl(master_, F_SETFD, FD_CLOEXEC);
    ::fcntl(slave_, F_SETFD, FD_CLOEXEC);

    // Watching is a refinement: without it the port simply counts as open.
    watch_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    // A failed add_watch closes the inotify descriptor, so watchFd() reports -1 and the port
    // counts as open.
    if (watch_ >= 0 && ::inotify_add_watch(watch_, name, IN_OPEN | IN_CLOSE_WRITE | IN_CLOSE_NOWRITE) < 0) {
        ::close(watch_);
        watch_ = -1;
    }
    return true;
}

bool PseudoTerminal::makeLink(const QString &path, QString *error)
{
    const QFileInfo existing(path);
    if (existing.isSymLink()) {
        QFile::remove(path);
    } else if (existing.exists()) {
        *error = QStringLiteral("--link %1: a file of that name exists and is not a symlink").arg(path);
        return false;
    }
    if (::symlink(devicePath_.toLocal8Bit().constData(), path.toLocal8Bit().constData()) != 0) {
        *error = QStringLiteral("--link %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    linkPath_ = path;
    return true;
}

void PseudoTerminal::removeLink()
{
    if (linkPath_.isEmpty())
        return;
    // The link is only deleted while it still resolves to this device, so a link that now points
    // elsewhere is kept; linkPath_ is cleared either way, which makes a second call do nothing.
    if (QFileInfo(linkPath_).symLinkTarget() == QFileInfo(devicePath_).absoluteFilePath())
        QFile::remove(linkPath_);
    linkPath_.clear();
}

std::vector<int> PseudoTerminal::readWatchEvents()
{
    std::vector<int> counts;
    if (watch_ < 0)
        return counts;
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        // The loop drains the non-blocking descriptor until read returns 0 or -1.
        const ssize_t got = ::read(watch_, buffer, sizeof buffer);
        if (got <= 0)
            return counts;
        for (ssize_t at = 0; at < got;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
            if (event->mask & IN_OPEN) {
                ++opens_;
                counts.push_back(opens_);
            }
            if (event->mask & (IN_CLOSE_WRITE | IN_CLOSE_NOWRITE)) {
                // Clamped at zero so that a close of a descriptor opened before watching began
                // cannot make the count negative.
                opens_ = opens_ > 0 ? opens_ - 1 : 0;
                counts.push_back(opens_);
            }
            // Each record is the fixed header followed by len bytes of name.
            at += ssize_t(sizeof(inotify_event)) + event->len;
        }
    }
}

// TCIFLUSH on the slave drops bytes the master wrote that the program has not read yet.
void PseudoTerminal::discardUnread()
{
    ::tcflush(slave_, TCIFLUSH);
}
