#pragma once

#include "survey/overview.h"

#include <QAbstractTableModel>
#include <QList>

// The Tubes window's rows: one tube each, the state first and coloured.
// Each cell's text is the overview's own; the sort role (Qt::UserRole) gives
// numbers and dates as numbers, so every column sorts as it reads.
class TubeOverviewModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setRows(const QList<TubeOverviewRow> &rows);
    const TubeOverviewRow &row(int i) const { return m_rows.at(i); }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QList<TubeOverviewRow> m_rows;
    QList<QStringList> m_cells;
};
