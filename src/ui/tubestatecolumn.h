#pragma once

#include "survey/tube.h"

#include <QHash>
#include <QIdentityProxyModel>

class Archive;

// The archive's list with one more column, "State": each survey's state in
// its tube's history (alert, alarm or normal, with the value and depth),
// for tubes that have a level set; empty for the others. Worked out per
// tube when a row of it is first shown.
class TubeStateColumn : public QIdentityProxyModel
{
    Q_OBJECT
public:
    TubeStateColumn(Archive &archive, QObject *parent = nullptr);

    // Forgets the states (the list or the settings changed).
    void refresh();
    int stateColumn() const;

    int columnCount(const QModelIndex &parent = {}) const override;
    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    QModelIndex sibling(int row, int column, const QModelIndex &idx) const override;
    QModelIndex mapToSource(const QModelIndex &proxyIndex) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    const TubeState *stateOf(int row) const;

    Archive &m_archive;
    mutable QHash<QString, QHash<qint64, TubeState>> m_tubes; // by client, site and tube
};
