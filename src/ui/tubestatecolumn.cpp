/*
 * Adds one read-only "State" column after the source model's columns. Its cells have no source
 * cell: index() makes them directly, mapToSource() gives an invalid index for them, and data()
 * works out each state from the archive. States are loaded once per tube, on the first lookup of
 * one of its rows, and cached in m_tubes until refresh() clears the cache and asks views to read
 * the column again. The model is flat, with no parents.
 */
#include "tubestatecolumn.h"

#include "archive/archive.h"
#include "archive/tubestore.h"

#include <QBrush>
#include <QColor>

TubeStateColumn::TubeStateColumn(Archive &archive, QObject *parent) : QIdentityProxyModel(parent), m_archive(archive)
{
}

void TubeStateColumn::refresh()
{
    // The cache is emptied first, so each cell requested after dataChanged is worked out again
    // from the archive.
    m_tubes.clear();
    const int column = stateColumn();
    if (rowCount() > 0)
        emit dataChanged(index(0, column), index(rowCount() - 1, column));
}

int TubeStateColumn::stateColumn() const
{
    // One past the last source column, or 0 with no source.
    return sourceModel() ? sourceModel()->columnCount() : 0;
}

int TubeStateColumn::columnCount(const QModelIndex &parent) const
{
    // A flat list: any valid parent has no children, so it has no columns.
    return parent.isValid() || !sourceModel() ? 0 : stateColumn() + 1;
}

QModelIndex TubeStateColumn::index(int row, int column, const QModelIndex &parent) const
{
    if (parent.isValid() || row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return {};
    // The state column has no source cell to map, so its index is made here. Every other index
    // goes through the identity mapping.
    if (column == stateColumn())
        return createIndex(row, column);
    return QIdentityProxyModel::index(row, column, parent);
}

QModelIndex TubeStateColumn::parent(const QModelIndex &) const
{
    return {};
}

QModelIndex TubeStateColumn::sibling(int row, int column, const QModelIndex &) const
{
    return index(row, column);
}

QModelIndex TubeStateColumn::mapToSource(const QModelIndex &proxyIndex) const
{
    // An invalid index here stops the base class from mapping to a source column that does not
    // exist.
    if (proxyIndex.isValid() && proxyIndex.column() == stateColumn())
        return {};
    return QIdentityProxyModel::mapToSource(proxyIndex);
}

Qt::ItemFlags TubeStateColumn::flags(const QModelIndex &index) const
{
    if (index.isValid() && index.column() == stateColumn())
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    return QIdentityProxyModel::flags(index);
}

QVariant TubeStateColumn::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && section == stateColumn() && role == Qt::DisplayRole)
        return QStringLiteral("State");
    return QIdentityProxyModel::headerData(section, orientation, role);
}

const TubeState *TubeStateColumn::stateOf(int row) const
{
    const QAbstractItemModel *m = sourceModel();
    // Relies on the source's layout: the survey id in column 0, and client, site and tube in
    // columns 1 to 3.
    const qint64 id = m->index(row, 0).data().toLongLong();
    const TubeKey tube{m->index(row, 1).data().toString(), m->index(row, 2).data().toString(),
                       m->index(row, 3).data().toString()};
    // Newline-joined, one cache entry per tube.
    const QString key = tube.client + u'\n' + tube.site + u'\n' + tube.tube;
    auto it = m_tubes.find(key);
    if (it == m_tubes.end()) {
        QHash<qint64, TubeState> states;
        const auto settings = TubeSettingsStore(m_archive).tubeSettings(tube);
        // A tube without a level, or without settings or a history, gets an empty hash, so each of
        // its rows gives nullptr. Excluded surveys and surveys with no depth in common are left
        // out the same way.
        if (settings && settings->hasLevel())
            if (const auto h = TubeStore(m_archive).tubeHistory(tube))
                for (const TubeSurveyResult &r : h->surveys)
                    if (!r.excluded && !r.noDepthInCommon)
                        states.insert(r.id, r.state);
        it = m_tubes.insert(key, states);
    }
    const auto s = it->constFind(id);
    return s == it->constEnd() ? nullptr : &*s;
}

QVariant TubeStateColumn::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.column() != stateColumn())
        return QIdentityProxyModel::data(index, role);
    if (role != Qt::DisplayRole && role != Qt::ForegroundRole)
        return {};
    // A null result means no state: both roles return an empty variant.
    const TubeState *s = stateOf(index.row());
    if (!s)
        return {};
    if (role == Qt::ForegroundRole) {
        switch (s->level) {
        case TubeState::Alarm:
            return QBrush(QColor(200, 0, 0));
        case TubeState::Alert:
            return QBrush(QColor(215, 130, 0));
        case TubeState::Normal:
            // The view's own colour for a normal state.
            return {};
        }
    }
    return s->text;
}
