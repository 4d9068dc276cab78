#pragma once

#include "archive/archive.h"
#include "archive/surveystore.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>

// The Surveys window's list over the archive's entries: the list's columns
// (SurveyStore::listColumns(), the cells of surveyListCells()) with the baseline
// and the number of downloads in columns of their own ("Flags" keeps
// "incomplete" and "imported"), and the check of each survey ("no flags",
// "2 flags"), worked out for the rows shown and kept until the list is read
// again.
class SurveyListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit SurveyListModel(Archive &archive, QObject *parent = nullptr);

    // The list anew (after the archive's list was read again).
    void setEntries(const QList<ArchiveEntry> &entries);
    const QList<ArchiveEntry> &entries() const { return m_entries; }
    // The row of survey `id`, or -1.
    int rowOf(qint64 id) const;

    // The columns after the list's own.
    enum Extra { Baseline, Downloads, Check, ExtraColumns };
    int extraColumn(Extra e) const;

    int columnCount(const QModelIndex &parent = {}) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    struct Checked
    {
        QString text;
        bool faults = false;
    };
    int listColumns() const;
    Checked checkOf(int row) const;

    Archive &m_archive;
    QList<ArchiveEntry> m_entries;
    QList<QStringList> m_cells;
    mutable QHash<qint64, Checked> m_checks;
};
