#pragma once

#include <QWidget>

#include <functional>

class QComboBox;
class QModelIndex;
class QFileSystemModel;
class QTreeView;

// "Folder": picks the download folder. The default folder ("dati" in the
// user's home, C:\dati where there are drive letters) is created when the
// window opens; the tree opens on the download folder when one is set, else
// on the default folder. Cancel, like closing, changes nothing.
class FolderWindow : public QWidget
{
    Q_OBJECT
public:
    explicit FolderWindow(QWidget *parent = nullptr, const QString &startFolder = {});

    static QString defaultStartFolder();
    // The folder the tree points at.
    QString currentFolder() const;
    void setCurrentFolder(const QString &path);
    // What a click on a folder of the tree does: an unreadable folder gets a
    // message and the tree goes back to the start folder.
    void chooseFolder(const QString &path);
    // "New folder": the name asked for (an input dialog unless replaced, as
    // the tests do; empty is Cancel), made inside the current folder.
    std::function<QString()> askFolderName;

signals:
    void chosen(const QString &folder);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void driveChosen(int index);
    void accept();
    void followTree(const QModelIndex &index);
    void backToStart(const QString &message);
    void makeNewFolder();

    QString m_start;
    QString m_current;
    QComboBox *m_drives = nullptr;
    QTreeView *m_tree = nullptr;
    QFileSystemModel *m_model = nullptr;
};
