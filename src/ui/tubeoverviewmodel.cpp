/*
 * A table model of the tube overview. setRows() stores the rows and formats each row's cell texts
 * once with overviewCells(). data() serves those texts, a sort value per column, the state's
 * tooltip, right alignment for the numeric columns, and colours and bold for the state and for an
 * overdue survey. The Column values are used as column indexes.
 */
#include "tubeoverviewmodel.h"

#include <QBrush>
#include <QColor>
#include <QFont>

#include <limits>

namespace {

// Column indexes as data() and sortValue() use them.
enum Column { State, Client, Site, Tube, Surveys, Last, Days, Largest, LargestAt, Rate, RateAt, Interval, Due };

// What a column sorts by: a missing value after every number.
QVariant sortValue(const TubeOverviewRow &r, int column, const QString &text)
{
    // A missing Last, Largest or Rate gives -none, the lowest value; a missing Days, LargestAt,
    // RateAt, Interval or Due gives none, the highest.
    constexpr double none = std::numeric_limits<double>::max();
    switch (column) {
    case State:
        return int(r.state.level);
    case Surveys:
        return r.surveys;
    case Last:
        return r.last.isValid() ? double(r.last.toMSecsSinceEpoch()) : -none;
    case Days:
        return r.daysSince ? double(*r.daysSince) : none;
    case Largest:
        return r.worked ? r.largest : -none;
    case LargestAt:
        return r.worked ? r.largestDepth : none;
    case Rate:
        // Sorted by magnitude: a rate of -3 sorts with 3.
        return r.worked && r.rate ? std::abs(*r.rate) : -none;
    case RateAt:
        return r.worked && r.rate ? r.rateDepth : none;
    case Interval:
        return r.interval ? double(*r.interval) : none;
    case Due:
        return r.dueIn ? double(*r.dueIn) : none;
    default:
        // The remaining columns sort as lower-case text.
        return text.toLower();
    }
}

} // namespace

void TubeOverviewModel::setRows(const QList<TubeOverviewRow> &rows)
{
    // A full reset: the cells are rebuilt in the same order as the rows, so row i's texts are
    // m_cells[i].
    beginResetModel();
    m_rows = rows;
    m_cells.clear();
    for (const TubeOverviewRow &r : m_rows)
        m_cells << overviewCells(r);
    endResetModel();
}

int TubeOverviewModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: no index has children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TubeOverviewModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(overviewColumns().size());
}

QVariant TubeOverviewModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const TubeOverviewRow &r = m_rows.at(index.row());
    const QString &text = m_cells.at(index.row()).at(index.column());
    switch (role) {
    case Qt::DisplayRole:
        return text;
    case Qt::UserRole:
        return sortValue(r, index.column(), text);
    case Qt::ToolTipRole:
        return index.column() == State ? r.state.text : QVariant();
    case Qt::TextAlignmentRole:
        // Surveys, and Days through RateAt (Days, Largest, LargestAt, Rate, RateAt), are
        // right-aligned.
        if (index.column() == Surveys || (index.column() >= Days && index.column() <= RateAt))
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    case Qt::BackgroundRole:
        if (index.column() != State)
            return {};
        // Red for alarm, amber for alert, pale green otherwise.
        if (r.state.level == TubeState::Alarm)
            return QBrush(QColor(198, 40, 40));
        if (r.state.level == TubeState::Alert)
            return QBrush(QColor(255, 179, 0));
        return QBrush(QColor(227, 242, 225));
    case Qt::ForegroundRole:
        if (index.column() == State)
            return QBrush(r.state.level == TubeState::Alarm ? QColor(Qt::white) : QColor(20, 20, 20));
        if (index.column() == Due && r.overdue())
            return QBrush(QColor(198, 40, 40));
        return {};
    case Qt::FontRole:
        // Bold for a state other than normal and for an overdue Due cell.
        if ((index.column() == State && r.state.level != TubeState::Normal) || (index.column() == Due && r.overdue())) {
            QFont f;
            f.setBold(true);
            return f;
        }
        return {};
    default:
        return {};
    }
}

QVariant TubeOverviewModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    // value() gives an empty string for a section with no column name.
    return overviewColumns().value(section);
}
