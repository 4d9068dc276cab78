#pragma once

#include <QByteArray>
#include <QString>

class QSettings;

// What the window keeps from one run to the next: the download folder, the
// devices assigned to the options "Com 1".."Com 4", the window's size and
// place, and the block number last shown on each tab. Without a settings
// store nothing is kept and every start is a first start.
class Remembered
{
public:
    explicit Remembered(QSettings *settings) : m_settings(settings) {}

    bool enabled() const { return m_settings; }

    struct Assignment
    {
        QString device;       // empty: the option's standard device
        QString description;  // what the system called it when it was assigned
    };
    Assignment assignment(int option) const;
    void setAssignment(int option, const Assignment &a);
    void clearAssignment(int option);

    QString downloadFolder() const;
    void setDownloadFolder(const QString &folder);

    QByteArray geometry() const;
    void setGeometry(const QByteArray &geometry);

    // 1..30, or 0 when none was kept.
    int headerBlock() const;
    int downloadBlock() const;
    void setBlocks(int headerBlock, int downloadBlock);

private:
    int block(const char *key) const;

    QSettings *m_settings;
};
