#include "surveylistmodel.h"

#include "archive/archive.h"
#include "survey/headertext.h"
#include "survey/quality.h"

#include <QBrush>
#include <QColor>
#include <QDateTime>
#include <QRegularExpression>

namespace {
const QRegularExpression baselineWord(QStringLiteral("\\bbaseline\\b"));
const QRegularExpression downloadsWords(QStringLiteral("\\b(\\d+) downloads\\b"));
} // namespace

SurveyListModel::SurveyListModel(Archive &archive, QObject *parent)
    : QIdentityProxyModel(parent),
      m_archive(archive),
      m_downloadedColumn(int(Archive::listColumns().indexOf(QStringLiteral("Downloaded")))),
      m_depthColumn(int(Archive::listColumns().indexOf(QStringLiteral("Depth (m)"))))
{
    // A list read again may hold changed surveys: the checks are worked out afresh.
    connect(this, &QAbstractItemModel::modelAboutToBeReset, this, [this] { m_checks.clear(); });
}

int SurveyListModel::sourceColumns() const
{
    return sourceModel() ? sourceModel()->columnCount() : 0;
}

int SurveyListModel::extraColumn(Extra e) const
{
    return sourceColumns() + int(e);
}

int SurveyListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() || !sourceModel() ? 0 : sourceColumns() + ExtraColumns;
}

int SurveyListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() || !sourceModel() ? 0 : sourceModel()->rowCount();
}

QModelIndex SurveyListModel::index(int row, int column, const QModelIndex &parent) const
{
    if (parent.isValid() || row < 0 || column < 0 || row >= rowCount() || column >= columnCount())
        return {};
    return createIndex(row, column);
}

QModelIndex SurveyListModel::parent(const QModelIndex &) const
{
    return {};
}

QModelIndex SurveyListModel::sibling(int row, int column, const QModelIndex &) const
{
    return index(row, column);
}

QModelIndex SurveyListModel::mapToSource(const QModelIndex &proxyIndex) const
{
    if (!proxyIndex.isValid() || !sourceModel() || proxyIndex.column() >= sourceColumns())
        return {};
    return sourceModel()->index(proxyIndex.row(), proxyIndex.column());
}

QModelIndex SurveyListModel::mapFromSource(const QModelIndex &sourceIndex) const
{
    return sourceIndex.isValid() ? createIndex(sourceIndex.row(), sourceIndex.column()) : QModelIndex();
}

Qt::ItemFlags SurveyListModel::flags(const QModelIndex &index) const
{
    if (index.isValid() && index.column() >= sourceColumns())
        return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    return QIdentityProxyModel::flags(index);
}

QString SurveyListModel::sourceFlags(int row) const
{
    return sourceModel()->index(row, sourceColumns() - 1).data().toString();
}

SurveyListModel::Checked SurveyListModel::checkOf(int row) const
{
    const qint64 id = sourceModel()->index(row, 0).data().toLongLong();
    if (const auto at = m_checks.constFind(id); at != m_checks.constEnd())
        return *at;
    Checked c;
    if (const auto survey = m_archive.load(id)) {
        const QList<QualityFlag> flags = checkSurvey(*survey);
        const int faults = faultCount(flags);
        c.faults = faults > 0;
        c.text = survey->linesRead() == 0 ? QStringLiteral("no readings")
            : faults == 0                 ? QStringLiteral("no flags")
            : faults == 1                 ? QStringLiteral("1 flag")
                                          : QStringLiteral("%1 flags").arg(faults);
    }
    m_checks.insert(id, c);
    return c;
}

QString SurveyListModel::shownAsEverywhere(int column, const QString &text) const
{
    // The query gives "2024-05-13 10:45:07" and "030.0"; the windows write
    // "13/05/24 10:45" and "30.0".
    if (text.isEmpty())
        return text;
    if (column == m_downloadedColumn) {
        const QDateTime t = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        return t.isValid() ? momentText(t) : text;
    }
    bool ok = false;
    const double metres = text.toDouble(&ok);
    return ok ? metresShown(metres) : text;
}

QVariant SurveyListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !sourceModel())
        return {};
    const int column = index.column();
    const int flagsColumn = sourceColumns() - 1;
    if (role == Qt::DisplayRole && (column == m_downloadedColumn || column == m_depthColumn))
        return shownAsEverywhere(column, QIdentityProxyModel::data(index, role).toString());
    if (column < flagsColumn)
        return QIdentityProxyModel::data(index, role);
    if (role != Qt::DisplayRole && role != Qt::ForegroundRole)
        return column == flagsColumn ? QIdentityProxyModel::data(index, role) : QVariant();
    const QString flags = sourceFlags(index.row());
    if (column == flagsColumn) {
        if (role != Qt::DisplayRole)
            return QIdentityProxyModel::data(index, role);
        QString rest = flags;
        rest.remove(baselineWord).remove(downloadsWords);
        return rest.simplified();
    }
    switch (Extra(column - sourceColumns())) {
    case Baseline:
        return role == Qt::DisplayRole && flags.contains(baselineWord) ? QStringLiteral("baseline") : QVariant();
    case Downloads: {
        if (role != Qt::DisplayRole)
            return {};
        const QRegularExpressionMatch m = downloadsWords.match(flags);
        return m.hasMatch() ? m.captured(1).toInt() : 1;
    }
    case Check: {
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
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= sourceColumns()) {
        switch (Extra(section - sourceColumns())) {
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
    return QIdentityProxyModel::headerData(section, orientation, role);
}
