// The simulator's end of the line: a pseudo-terminal whose slave side is the
// "serial port" the program opens. The simulator keeps a slave descriptor of
// its own so that the line stays up while the program has the port closed,
// and watches the device node to know when the program has it open.
#pragma once

#include <QString>

#include <vector>

class PseudoTerminal {
public:
    PseudoTerminal() = default;
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal &) = delete;
    PseudoTerminal &operator=(const PseudoTerminal &) = delete;

    // Opens the master, sets the slave raw at 9600 baud; false with a reason.
    bool open(QString *error);

    // Makes a symlink at `path` to the slave device (an existing symlink is
    // replaced, anything else is left alone and refused).
    bool makeLink(const QString &path, QString *error);
    // Removes the symlink again if it still points to this device.
    void removeLink();

    QString devicePath() const { return devicePath_; }
    int masterFd() const { return master_; }

    // Descriptor that becomes readable when the device is opened or closed
    // by anybody; -1 when watching is not available here.
    int watchFd() const { return watch_; }
    // Reads the pending open/close events, in order, and updates
    // openCount(); returns the count after each event, so that an open and
    // a close that come together are both seen.
    std::vector<int> readWatchEvents();
    // How many descriptors others hold on the device now.
    int openCount() const { return opens_; }
    bool watching() const { return watch_ >= 0; }

    // Drops what was sent towards the program but not read by it.
    void discardUnread();

private:
    int master_ = -1;
    int slave_ = -1;
    int watch_ = -1;
    int opens_ = 0;
    QString devicePath_;
    QString linkPath_;
};
