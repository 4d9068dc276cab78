// The --log file: one line per chunk of bytes or per note, with the
// milliseconds since the simulator started, flushed at once so that a test
// can read it while the simulator runs.
//   <ms> RX <hex bytes>   from the PC
//   <ms> TX <hex bytes>   to the PC
//   <ms> NOTE <text>
#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>

#include <cstdio>

class ByteLog {
public:
    ByteLog();
    ~ByteLog();
    ByteLog(const ByteLog &) = delete;
    ByteLog &operator=(const ByteLog &) = delete;

    // Starts logging to `path` (truncated); false with a reason.
    bool open(const QString &path, QString *error);

    void received(const QByteArray &bytes) { write("RX", bytes.toHex(' ').toUpper()); }
    void sent(const QByteArray &bytes) { write("TX", bytes.toHex(' ').toUpper()); }
    void note(const QString &text) { write("NOTE", text.toUtf8()); }

private:
    void write(const char *kind, const QByteArray &text);

    std::FILE *file_ = nullptr;
    QElapsedTimer clock_;
};
