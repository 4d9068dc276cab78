/*
 * Writes one timestamped line per event to the --log file. Until open succeeds every write is
 * dropped; each line is flushed at once.
 */
#include "bytelog.h"

#include <cerrno>
#include <cstring>

ByteLog::ByteLog()
{
    clock_.start();
}

ByteLog::~ByteLog()
{
    if (file_)
        std::fclose(file_);
}

bool ByteLog::open(const QString &path, QString *error)
{
    // Mode "w" truncates an existing file; errno gives the reason shown in `error`.
    file_ = std::fopen(path.toLocal8Bit().constData(), "w");
    if (!file_) {
        *error = QStringLiteral("--log %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    return true;
}

void ByteLog::write(const char *kind, const QByteArray &text)
{
    if (!file_)
        return;
    std::fprintf(file_, "%lld %s %s\n", static_cast<long long>(clock_.elapsed()), kind, text.constData());
    std::fflush(file_);
}
