/*
 * A separate window for picking a folder: a drive list, a tree that lists only folders across the
 * whole file system, a path label, and the Ok, New folder and Cancel buttons. m_current is the
 * state that every path goes through. setCurrentFolder sets it and moves the tree, the drive list
 * and the label to match, followTree moves it quietly with the cursor, and chooseFolder sends an
 * unreadable folder back to m_start. Ok, or Enter in the tree, emits chosen with m_current; Cancel
 * and closing emit nothing.
 */
#include "folderwindow.h"
#include "screenfit.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStorageInfo>
#include <QTreeView>
#include <QVBoxLayout>

FolderWindow::FolderWindow(QWidget *parent, const QString &startFolder)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("Form6"));
    setWindowTitle(QStringLiteral("Folder"));
    // Closing deletes the window whichever way it is closed, so a pointer to it dangles
    // afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    resizeWithinScreen(this, QSize(420, 460));

    // The default folder is made as ever; the tree starts at the download
    // folder when one is set and still there.
    QDir().mkpath(defaultStartFolder()); // a failure shows as an unreadable start folder below
    // A given folder is used only if it exists as a directory; an empty or vanished one falls back
    // to the default, and m_start then stays the place every failure returns to.
    m_start = !startFolder.isEmpty() && QFileInfo(startFolder).isDir() ? startFolder : defaultStartFolder();
    // m_current is read only when the function is called, so the prompt names the folder that is
    // current at that moment.
    askFolderName = [this] {
        return QInputDialog::getText(this, QStringLiteral("New folder"),
                                     QStringLiteral("New folder in %1:").arg(QDir::toNativeSeparators(m_current)));
    };

    auto *l = new QVBoxLayout(this);
    m_drives = new QComboBox(this);
    m_drives->setObjectName(QStringLiteral("Drive1"));
    for (const QFileInfo &drive : QDir::drives())
        m_drives->addItem(QDir::toNativeSeparators(drive.absoluteFilePath()), drive.absoluteFilePath());
    l->addWidget(m_drives);

    m_model = new QFileSystemModel(this);
    // Only folders and drives are listed, never files, and no "." or ".." entries.
    m_model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    // An empty root path lets the model give an index for any folder on any drive.
    m_model->setRootPath(QString());
    m_tree = new QTreeView(this);
    m_tree->setObjectName(QStringLiteral("Dir1"));
    m_tree->setModel(m_model);
    for (int c = 1; c < m_model->columnCount(); ++c)
        m_tree->hideColumn(c);
    m_tree->header()->hide();
    l->addWidget(m_tree, 1);

    auto *path = new QLabel(this);
    path->setObjectName(QStringLiteral("folderPath"));
    path->setWordWrap(true);
    l->addWidget(path);

    auto *ok = new QPushButton(QStringLiteral("Ok"), this);
    ok->setObjectName(QStringLiteral("command3d1"));
    ok->setDefault(true);
    auto *newFolder = new QPushButton(QStringLiteral("New folder"), this);
    newFolder->setObjectName(QStringLiteral("newFolder"));
    newFolder->setAutoDefault(false);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("folderCancel"));
    cancel->setAutoDefault(false);
    auto *row = new QHBoxLayout;
    row->addWidget(newFolder);
    row->addStretch(1);
    row->addWidget(ok);
    row->addWidget(cancel);
    l->addLayout(row);
    connect(cancel, &QPushButton::clicked, this, &QWidget::close); // changes nothing, as closing does
    connect(newFolder, &QPushButton::clicked, this, &FolderWindow::makeNewFolder);
    // The tree fills in as the folders are read: the current one is brought
    // into view once its parent is there.
    connect(m_model, &QFileSystemModel::directoryLoaded, this, [this] {
        // The model reads folders in the background, so index(m_current) stays invalid until the
        // folder's parent has been read; each finished read tries again.
        const QModelIndex index = m_model->index(m_current);
        if (index.isValid()) {
            m_tree->setCurrentIndex(index);
            m_tree->scrollTo(index, QAbstractItemView::PositionAtCenter);
        }
    });

    connect(m_drives, &QComboBox::activated, this, &FolderWindow::driveChosen);
    connect(m_tree, &QTreeView::clicked, this, [this](const QModelIndex &i) { chooseFolder(m_model->filePath(i)); });
    connect(m_tree, &QTreeView::activated, this, [this](const QModelIndex &i) { chooseFolder(m_model->filePath(i)); });
    connect(ok, &QPushButton::clicked, this, &FolderWindow::accept);
    // The folder moved to with the arrow keys is the one "Ok" takes, as a
    // click would make it; an unreadable one is said when it is taken.
    connect(m_tree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &i) { followTree(i); });
    m_tree->installEventFilter(this);

    // The keys: the tree first (arrows, then Enter takes the folder), Tab
    // to "Ok", then "Cancel", then "New folder"; Shift+Tab to the drives.
    setTabOrder(m_drives, m_tree);
    setTabOrder(m_tree, ok);
    setTabOrder(ok, cancel);
    setTabOrder(cancel, newFolder);
    m_tree->setFocus();
    // "Ok" is the default button, drawn with the style's focus colour
    // already: the button with the focus gets a frame of its own, so that
    // Tab shows where it went.
    setStyleSheet(QStringLiteral("QPushButton:focus { border: 2px solid palette(highlight); border-radius: 3px;"
                                 " padding: 3px 10px; }"));

    setCurrentFolder(m_start);
}

bool FolderWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Enter in the tree takes the folder at the cursor, as "Ok" does.
    if (watched == m_tree && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Only a bare Enter counts: the keypad flag is allowed, and any other modifier lets the
        // key through to the tree.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            && !(key->modifiers() & ~(Qt::KeypadModifier))) {
            const QModelIndex i = m_tree->currentIndex();
            // With no cursor in the tree, Enter takes the current folder again.
            const QString path = i.isValid() ? m_model->filePath(i) : m_current;
            chooseFolder(path);
            // Accepts only if chooseFolder kept the folder. An unreadable folder has already sent
            // m_current back to m_start, so the paths differ and the window stays open, though the
            // key is swallowed either way.
            if (m_current == QDir::cleanPath(QFileInfo(path).absoluteFilePath()))
                accept();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FolderWindow::followTree(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    const QString path = QDir::cleanPath(QFileInfo(m_model->filePath(index)).absoluteFilePath());
    const QFileInfo info(path);
    // Cursor moves never show a message: an unreadable folder leaves m_current where it was. The
    // same folder again does nothing, which also turns the currentChanged raised by
    // setCurrentFolder's own setCurrentIndex into a no-op.
    if (path == m_current || !info.isDir() || !info.isReadable() || !QDir(path).isReadable())
        return;
    m_current = path;
    if (auto *label = findChild<QLabel *>(QStringLiteral("folderPath")))
        label->setText(QDir::toNativeSeparators(m_current));
}

QString FolderWindow::defaultStartFolder()
{
#ifdef Q_OS_WIN
    return QStringLiteral("C:/dati");
#else
    return QDir::home().filePath(QStringLiteral("dati"));
#endif
}

QString FolderWindow::currentFolder() const
{
    return m_current;
}

void FolderWindow::setCurrentFolder(const QString &path)
{
    // m_current is cleaned and made absolute before the tree moves, so followTree, called back
    // from setCurrentIndex, sees an equal path; with /home/u as working directory, "a/../b"
    // becomes /home/u/b.
    m_current = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const QModelIndex index = m_model->index(m_current);
    if (index.isValid()) {
        m_tree->setCurrentIndex(index);
        m_tree->scrollTo(index);
        m_tree->expand(index);
    }
    const QString root = QStorageInfo(m_current).rootPath();
    // Selects the drive item whose data equals the folder's storage root, for example "/" for a
    // folder on the root file system. With no storage root the system root is tried, and with no
    // match the list stays as it was.
    const int drive = m_drives->findData(root.isEmpty() ? QDir::rootPath() : root);
    if (drive >= 0)
        m_drives->setCurrentIndex(drive);
    if (auto *label = findChild<QLabel *>(QStringLiteral("folderPath")))
        label->setText(QDir::toNativeSeparators(m_current));
}

void FolderWindow::driveChosen(int index)
{
    const QString drive = m_drives->itemData(index).toString();
    QDir dir(drive);
    // On failure the tree returns to m_start, not to the folder shown before.
    if (!dir.exists() || !dir.isReadable()) {
        QMessageBox::critical(this, QStringLiteral("Error"), QStringLiteral("Invalid drive!"));
        setCurrentFolder(m_start);
        return;
    }
    setCurrentFolder(drive);
}

void FolderWindow::chooseFolder(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isDir() || !info.isReadable() || !QDir(path).isReadable()) {
        backToStart(QStringLiteral("The folder %1 cannot be read.").arg(QDir::toNativeSeparators(path)));
        return;
    }
    setCurrentFolder(path);
}

void FolderWindow::backToStart(const QString &message)
{
    QMessageBox::critical(this, QStringLiteral("Error"), message);
    setCurrentFolder(m_start);
}

void FolderWindow::makeNewFolder()
{
    // With no function set, or an answer that is empty once trimmed, nothing is made.
    const QString name = askFolderName ? askFolderName().trimmed() : QString();
    if (name.isEmpty())
        return;
    // Refusing "." and "..", and separators of either kind, keeps the new folder directly inside
    // m_current.
    if (name == u"." || name == u".." || name.contains(u'/') || name.contains(u'\\')) {
        QMessageBox::critical(this, QStringLiteral("Error"),
                              QStringLiteral("\"%1\" is not a folder name.").arg(name));
        return;
    }
    const QString path = QDir(m_current).filePath(name);
    // A failed mkdir still counts when a folder of that name is there already, so giving an
    // existing name just moves to it.
    if (!QDir(m_current).mkdir(name) && !QFileInfo(path).isDir()) {
        QMessageBox::critical(this, QStringLiteral("Error"),
                              QStringLiteral("The folder %1 cannot be made.").arg(QDir::toNativeSeparators(path)));
        return;
    }
    setCurrentFolder(path);
}

void FolderWindow::accept()
{
    emit chosen(m_current);
    close();
}
