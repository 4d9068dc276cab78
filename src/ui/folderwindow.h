#pragma once

#include <QWidget>

class QComboBox;
class QFileSystemModel;
class QTreeView;

// "Folder": picks the download folder. The tree opens on the start folder
// ("dati" in the user's home, C:\dati where there are drive letters), which is
// created when the window opens.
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

signals:
    void chosen(const QString &folder);

private:
    void driveChosen(int index);
    void accept();
    void backToStart(const QString &message);

    QString m_start;
    QString m_current;
    QComboBox *m_drives = nullptr;
    QTreeView *m_tree = nullptr;
    QFileSystemModel *m_model = nullptr;
};
