/*
 * Presents archive entries as a read-only table for the Surveys window. The columns named by
 * SurveyStore::listColumns() come from cells worked out once per entry in setEntries. They are
 * followed by the Extra columns Baseline, Downloads and Check. The Check column is filled lazily:
 * checkOf loads a survey from the archive only when a view asks for that row, then keeps the
 * result by survey id in m_checks, which setEntries empties. Column 0 yields the entry id, and the
 * last list column is built from the entry's complete and imported fields rather than from the
 * cells.
 */
#include "surveylistmodel.h"

#include "archive/summary.h"
#include "survey/quality.h"

#include <QBrush>
#include <QColor>

namespace {
const QStringList &captions()
{
    // The captions are read once and kept for the rest of the run, so listColumns, data and
    // headerData all agree on the same column count.
    static const QStringList columns = SurveyStore::listColumns();
    return columns;
}
} // namespace

SurveyListModel::SurveyListModel(Archive &archive, QObject *parent) : QAbstractTableModel(parent), m_archive(archive)
{
}

void SurveyListModel::setEntries(const QList<ArchiveEntry> &entries)
{
    // The reset brackets the whole swap, so attached views and proxies drop their rows and
    // selections before m_entries and m_cells change under them.
    beginResetModel();
    m_entries = entries;
    m_cells.clear();
    m_cells.reserve(entries.size());
    // m_cells stays parallel to m_entries, one string list per row, so data() can index both with
    // the same row number.
    for (const ArchiveEntry &e : entries)
        m_cells << surveyListCells(e);
    // A list read again may hold changed surveys: the checks are worked out afresh.
    m_checks.clear();
    endResetModel();
}

int SurveyListModel::rowOf(qint64 id) const
{
    // This is a linear search that returns the first row holding that id, or -1 when no listed
    // entry has it.
    for (int r = 0; r < m_entries.size(); ++r)
        if (m_entries[r].id == id)
            return r;
    return -1;
}

int SurveyListModel::listColumns() const
{
    return int(captions().size());
}

int SurveyListModel::extraColumn(Extra e) const
{
    // Extra columns follow the list's own. For example, with 8 list columns, Baseline is column 8,
    // Downloads column 9 and Check column 10.
    return listColumns() + int(e);
}

int SurveyListModel::columnCount(const QModelIndex &parent) const
{
    // The table is flat: a valid parent has no children, so it gets no columns or rows.
    return parent.isValid() ? 0 : listColumns() + ExtraColumns;
}

int SurveyListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_entries.size());
}

SurveyListModel::Checked SurveyListModel::checkOf(int row) const
{
    // A cache hit by survey id means scrolling back over a row costs no second load.
    const qint64 id = m_entries[row].id;
    if (const auto at = m_checks.constFind(id); at != m_checks.constEnd())
        return *at;
    Checked c;
    // A survey that fails to load leaves c empty (no text, no fault), and that empty result is
    // cached too until setEntries clears it.
    if (const auto survey = SurveyStore(m_archive).load(id)) {
        const QList<QualityFlag> flags = checkSurvey(*survey);
        const int faults = faultCount(flags);
        c.faults = faults > 0;
        // Zero readings takes precedence over the fault count in the text, but the red colour
        // still follows faults. For example, 120 lines with 2 faults gives "2 flags", while 0
        // lines gives "no readings".
        c.text = survey->linesRead() == 0 ? QStringLiteral("no readings")
            : faults == 0                 ? QStringLiteral("no flags")
            : faults == 1                 ? QStringLiteral("1 flag")
                                          : QStringLiteral("%1 flags").arg(faults);
    }
    m_checks.insert(id, c);
    return c;
}

QVariant SurveyListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_entries.size())
        return {};
    const int column = index.column();
    const ArchiveEntry &e = m_entries[index.row()];
    // The flags column is the last list column; its text comes from the entry, not from m_cells.
    const int flagsColumn = listColumns() - 1;
    if (column < listColumns()) {
        if (role != Qt::DisplayRole && role != Qt::EditRole)
            return {};
        // Column 0 holds the numeric id, which SurveysWindow::selectedId reads back to know the
        // chosen survey.
        if (column == 0)
            return e.id;
        if (column == flagsColumn) {
            QStringList rest;
            if (!e.complete)
                rest << QStringLiteral("incomplete");
            if (e.imported)
                rest << QStringLiteral("imported");
            // The words are joined by a space, e.g. "incomplete imported". The result is an empty
            // string for a complete, non-imported entry.
            return rest.join(u' ');
        }
        return m_cells[index.row()][column];
    }
    switch (Extra(column - listColumns())) {
    case Baseline:
        return role == Qt::DisplayRole && e.baseline ? QStringLiteral("baseline") : QVariant();
    case Downloads:
        // A count of 0 or 1 is shown as 1.
        return role == Qt::DisplayRole ? QVariant(e.downloads > 1 ? e.downloads : 1) : QVariant();
    case Check: {
        if (role != Qt::DisplayRole && role != Qt::ForegroundRole)
            return {};
        // Only the Display and Foreground roles reach checkOf, so the archive is read only for
        // rows a view actually paints.
        const Checked c = checkOf(index.row());
        if (role == Qt::ForegroundRole)
            return c.faults ? QVariant(QBrush(QColor(0xb0, 0, 0))) : QVariant();
        return c.text;
    }
    case ExtraColumns:
        break;
    }
    return {};
}

QVariant SurveyListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers and any other role get the base class's default.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (section < listColumns())
        return captions()[section];
    switch (Extra(section - listColumns())) {
    case Baseline:
        return QStringLiteral("Baseline");
    case Downloads:
        return QStringLiteral("Downloads");
    case Check:
        return QStringLiteral("Check");
    case ExtraColumns:
        break;
    }
    return {};
}
