#include "pendingexport.h"

#include "exportfiles.h"

#include <QDir>

PendingExport::PendingExport(const QString &folder, const QString &stem)
    : m_header(QDir(folder).filePath(stem + QStringLiteral("dat.dat"))),
      m_working(QDir(folder).filePath(workingFileName)),
      m_table(QDir(folder).filePath(stem + QStringLiteral("num.dat")))
{
}

QString PendingExport::open()
{
    for (QSaveFile *f : {&m_header, &m_working, &m_table}) {
        if (!f->open(QIODevice::WriteOnly)) {
            m_ok = false;
            return f->fileName();
        }
    }
    return {};
}

void PendingExport::write(QSaveFile &file, const QByteArray &bytes)
{
    m_ok = m_ok && file.write(bytes) == bytes.size();
}

void PendingExport::writeHeader(const QByteArray &bytes)
{
    write(m_header, bytes);
}

void PendingExport::appendWorking(const QByteArray &bytes)
{
    write(m_working, bytes);
    m_workingBytes += bytes;
}

void PendingExport::writeTable()
{
    write(m_table, readingsTable(m_workingBytes));
}

QStringList PendingExport::commit(QStringList *unwritten)
{
    QSaveFile *const files[] = {&m_header, &m_working, &m_table};
    for (QSaveFile *f : files)
        m_ok = m_ok && f->flush();
    QStringList written;
    for (QSaveFile *f : files) {
        if (!m_ok) {
            f->cancelWriting();
            *unwritten << f->fileName();
        } else if (f->commit()) {
            written << f->fileName();
        } else {
            *unwritten << f->fileName();
        }
    }
    return written;
}
