/*
 * Reads and writes the remembered values as QSettings keys. Every getter returns an empty or zero
 * value, and every setter does nothing, when no settings object was given. Setters sync at once,
 * except setGeometry.
 */
#include "remembered.h"

#include <QSettings>

namespace {

QString portKey(int option, const char *what)
{
    // For example portKey(2, "device") gives "ports/com2/device".
    return QStringLiteral("ports/com%1/%2").arg(option).arg(QLatin1String(what));
}

} // namespace

Remembered::Assignment Remembered::assignment(int option) const
{
    if (!m_settings)
        return {};
    return {m_settings->value(portKey(option, "device")).toString(),
            m_settings->value(portKey(option, "description")).toString()};
}

void Remembered::setAssignment(int option, const Assignment &a)
{
    if (!m_settings)
        return;
    m_settings->setValue(portKey(option, "device"), a.device);
    m_settings->setValue(portKey(option, "description"), a.description);
    m_settings->sync();
}

void Remembered::clearAssignment(int option)
{
    if (!m_settings)
        return;
    // Removing the group "ports/comN" deletes device and description together.
    m_settings->remove(QStringLiteral("ports/com%1").arg(option));
    m_settings->sync();
}

QString Remembered::downloadFolder() const
{
    return m_settings ? m_settings->value(QStringLiteral("download/folder")).toString() : QString();
}

void Remembered::setDownloadFolder(const QString &folder)
{
    if (!m_settings)
        return;
    m_settings->setValue(QStringLiteral("download/folder"), folder);
    m_settings->sync();
}

QByteArray Remembered::geometry() const
{
    return m_settings ? m_settings->value(QStringLiteral("window/geometry")).toByteArray() : QByteArray();
}

void Remembered::setGeometry(const QByteArray &geometry)
{
    // No sync here; the geometry is written whenever QSettings next saves.
    if (m_settings)
        m_settings->setValue(QStringLiteral("window/geometry"), geometry);
}

int Remembered::block(const char *key) const
{
    if (!m_settings)
        return 0;
    bool ok = false;
    const int n = m_settings->value(QLatin1String(key)).toInt(&ok);
    // A stored value that is not a number, or lies outside 1..30 (such as 31), reads as 0, meaning
    // none kept.
    return ok && n >= 1 && n <= 30 ? n : 0;
}

int Remembered::headerBlock() const
{
    return block("header/block");
}

int Remembered::downloadBlock() const
{
    return block("download/block");
}

void Remembered::setBlocks(int headerBlock, int downloadBlock)
{
    if (!m_settings)
        return;
    // A value outside 1..30 leaves the stored one as it was rather than erasing it.
    if (headerBlock >= 1 && headerBlock <= 30)
        m_settings->setValue(QStringLiteral("header/block"), headerBlock);
    if (downloadBlock >= 1 && downloadBlock <= 30)
        m_settings->setValue(QStringLiteral("download/block"), downloadBlock);
    m_settings->sync();
}
