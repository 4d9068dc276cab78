#pragma once

#include <QHash>
#include <QIdentityProxyModel>

class Archive;

// The Surveys window's list: the archive's list query with the baseline and
// the number of downloads in columns of their own (the query's "Flags" keeps
// "incomplete" and "imported"), and the check of each survey ("no flags",
// "2 flags"), worked out for the rows shown and kept until the list is read
// again.
class SurveyListModel : public QIdentityProxyModel
{
    Q_OBJECT
public:
    explicit SurveyListModel(Archive &archive, QObject *parent = nullptr);

    // The columns after the query's own.
    enum Extra { Baseline, Downloads, Check, ExtraColumns };
    int extraColumn(Extra e) const;

    int columnCount(const QModelIndex &parent = {}) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    QModelIndex sibling(int row, int column, const QModelIndex &idx) const override;
    QModelIndex mapToSource(const QModelIndex &proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex &sourceIndex) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    struct Checked
    {
        QString text;
        bool faults = false;
    };
    int sourceColumns() const;
    QString sourceFlags(int row) const;
    // The download time and the depth written as in every other window.
    QString shownAsEverywhere(int column, const QString &text) const;
    Checked checkOf(int row) const;

    Archive &m_archive;
    int m_downloadedColumn = -1;
    int m_depthColumn = -1;
    mutable QHash<qint64, Checked> m_checks;
};
