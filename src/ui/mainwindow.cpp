/*
 * Builds the main window, makes the serial port, the GUI operator and the Manager it drives, wires
 * each MainButton to an operation, and keeps the widgets' enabled state in step with whether the
 * unit is running. The constructor's order matters. The panel and tabs are built into m_buttons
 * before connectButtons looks the buttons up. The busy frame and the download tab's progress bar
 * exist before the operator is given them. Remembered port assignments are sorted into m_assigned
 * and m_missing before applyPorts reads them. load() then fills the first values and sets
 * m_loaded, which updateEnabled waits for, and closing asks before stopping a running exchange.
 */
#include "mainwindow.h"

#include "controlpanel.h"
#include "downloadtab.h"
#include "editorbinding.h"
#include "folderwindow.h"
#include "guioperator.h"
#include "headereditortab.h"
#include "logo.h"
#include "portchooser.h"
#include "resultpanel.h"
#include "screenfit.h"
#include "settingstab.h"
#include "surveyswindow.h"
#include "tabkeys.h"
#include "widgetparts.h"

#include "archive/archive.h"

#include "core/filetarget.h"
#include "form/downloadform.h"
#include "form/editor.h"
#include "form/editorio.h"
#include "form/headerbuttons.h"
#include "form/manager.h"
#include "form/setupbuttons.h"
#include "link/qtserialport.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QDateTime>
#include <QDesktopServices>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QTabBar>
#include <QVBoxLayout>

// The options are copied into members; the two function members may arrive empty and are given
// defaults just below.
MainWindow::MainWindow(const Options &options, QWidget *parent)
    : QWidget(parent), m_headerFilePath(options.headerFilePath), m_remembered(options.settings),
      m_commandLinePorts(options.ports), m_listPorts(options.listPorts), m_openUrl(options.openUrl),
      m_archivePath(options.archivePath)
{
    initUiResources();
    setObjectName(QStringLiteral("Scaricodati"));
    setWindowTitle(text::appTitle);
    setWindowIcon(logoIcon());
    // With this attribute off, closing does not delete the window; closeEvent ends the whole
    // application instead.
    setAttribute(Qt::WA_DeleteOnClose, false);
    if (!m_listPorts)
        m_listPorts = availablePortEntries;
    // The default opener's bool result is what openHelp tests to decide whether the built-in guide
    // shows instead.
    if (!m_openUrl)
        m_openUrl = [](const QUrl &url) { return QDesktopServices::openUrl(url); };

    // The port starts with the command-line names only; applyPorts later replaces them with names
    // that include the assignments.
    m_port = std::make_unique<QtSerialPort>(options.ports);
    m_editor = new EditorBinding(this);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *root = new QHBoxLayout;
    root->setContentsMargins(9, 9, 9, 9);
    outer->addLayout(root, 1);
    // The panel and tabs take m_buttons, where the buttons are made; each must exist before
    // connectButtons, since operator[] returns null for a button never made.
    QWidget *panel = new ControlPanel(m_buttons, this);
    QScrollArea *panelScroll = scrolling(panel, this);
    panelScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The width is the panel's own plus a vertical scroll bar and a small margin, so the panel
    // never needs the horizontal scroll bar turned off above.
    panelScroll->setMinimumWidth(panel->sizeHint().width()
                                 + style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 4);
    root->addWidget(panelScroll);

    auto *right = new QVBoxLayout;
    m_tabs = new QTabBar(this);
    m_tabs->setObjectName(QStringLiteral("TabStrip1"));
    m_tabs->addTab(QStringLiteral("Header Data"));
    m_tabs->addTab(QStringLiteral("Download Data"));
    m_tabs->addTab(QStringLiteral("Setup marvoLEX"));
    m_tabs->setExpanding(false);
    addTabKeys(m_tabs, this);
    right->addWidget(m_tabs);

    auto *pages = new QFrame(this);
    pages->setFrameShape(QFrame::StyledPanel);
    auto *pagesLayout = new QGridLayout(pages);
    m_result = new ResultPanel(this);
    m_headerTab = new HeaderEditorTab(*m_editor, m_buttons, this);
    m_downloadTab = new DownloadTab(*m_editor, m_buttons, *m_result, this);
    m_settingsTab = new SettingsTab(*m_editor, m_buttons, this);
    QFrame *const frames[3] = {m_headerTab, m_downloadTab, m_settingsTab};
    pagesLayout->setContentsMargins(0, 0, 0, 0);
    // All three pages share grid cell (0,0), stacked; showTab makes one visible and hides the
    // others, so the tab bar needs no stacked widget.
    for (int i = 0; i < 3; ++i) {
        m_pages[i] = scrolling(frames[i], pages);
        pagesLayout->addWidget(m_pages[i], 0, 0);
    }
    // The result panel gets the scroll area of "Download Data", index 1 of m_pages.
    m_result->setPage(qobject_cast<QScrollArea *>(m_pages[1]));
    right->addWidget(pages, 1);
    right->addWidget(buildBusyIndicator());
    root->addLayout(right, 1);

    m_status = new StatusLine(this);
    outer->addWidget(m_status);

    // The operator is given this progress bar and m_busy, so buildBusyIndicator must already have
    // run.
    m_progress = m_downloadTab->progress();
    m_operator = std::make_unique<GuiOperator>(this, m_busy, m_progress);
    m_operator->showExportFileIn(m_downloadTab->exportFileShown());
    m_operator->showMemoryAddressIn(m_downloadTab->addressShown());
    // The Manager is built from the port and the operator, so both are made first.
    m_manager = std::make_unique<Manager>(*m_port, *m_operator);

    // Assignments of an earlier run, for the devices that are still there.
    if (m_remembered.enabled()) {
        // The ports are listed once. A remembered device that is present is put in force; one that
        // is absent keeps only its name. For example, if option 2's remembered device is absent,
        // m_assigned[1] stays empty and m_missing[1] holds the name, so Com 2 opens its standard
        // device and shows "not found".
        const QList<PortEntry> present = m_listPorts();
        // Options are numbered 1 to 4; both arrays are indexed n - 1.
        for (int n = 1; n <= 4; ++n) {
            const Remembered::Assignment a = m_remembered.assignment(n);
            if (a.device.isEmpty())
                continue;
            if (portPresent(a.device, present))
                m_assigned[n - 1] = a;
            else
                m_missing[n - 1] = a.device;
        }
    }

    m_editor->bind(*m_manager);
    connectButtons();
    connect(m_tabs, &QTabBar::currentChanged, this, &MainWindow::showTab);
    // Only a change of the download block clears the last verdict; edits to other fields leave it.
    connect(&m_manager->editor, &EditorState::changed, this, [this](EditorField b, const QString &) {
        if (b == EditorField::downloadBlock)
            clearStaleVerdict();
    });
    // Both the running state and the download permission feed updateEnabled.
    connect(&m_manager->unit, &Unit::runningChanged, this, &MainWindow::updateEnabled);
    connect(m_manager.get(), &Manager::downloadEnabledChanged, this, &MainWindow::updateEnabled);

    // The design state: the tab "Header Data", busy caption hidden, the header
    // buttons and the download "Ok" disabled until the load.
    showTab(0);
    m_busy->hide();
    m_progress->hide();
    // These stay off until the end of load, because updateEnabled does nothing while m_loaded is
    // false.
    for (QPushButton *b : m_unitButtons)
        b->setEnabled(false);
    load();
}

MainWindow::~MainWindow()
{
    // This can run a second time after closeEvent; it returns at once when nothing is remembered
    // or load never finished.
    rememberOnClose();
    // The boxes go before the manager they mirror, the Surveys window's query
    // before the archive's connection.
    m_manager->editor.disconnect(this);
    // Children are otherwise deleted by ~QWidget, which runs only after m_manager and m_archive
    // are destroyed; deleting here reverses that order.
    delete m_editor;
    delete m_surveysWindow;
}

QFrame *MainWindow::buildBusyIndicator()
{
    m_busy = new QFrame(this);
    m_busy->setObjectName(QStringLiteral("Shape1"));
    m_busy->setFrameShape(QFrame::Box);
    m_busy->setLineWidth(2);
    // The "#Shape1" selector confines the red border and pale fill to this frame, so the label
    // inside does not inherit them.
    m_busy->setStyleSheet(QStringLiteral("#Shape1 { border: 2px solid #b00000; background: #fff4d6; }"));
    auto *l = new QHBoxLayout(m_busy);
    QLabel *label = caption(QStringLiteral("WAIT DATA TRANSMISSION ONGOING"), m_busy, QStringLiteral("Label34"));
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: #b00000;"));
    l->addWidget(label, 0, Qt::AlignCenter);
    // Hidden, it takes no room: the pages have the window's whole height
    // between exchanges (a small screen at a large scale needs every line);
    // during an exchange the page above it gives up the caption's height.
    return m_busy;
}

void MainWindow::connectButtons()
{
    Manager &m = *m_manager;
    // The helper connects clicked to the action and, unless usesUnit is false, adds the button to
    // m_unitButtons, which updateEnabled disables while an operation runs.
    auto on = [this](Button which, auto action, bool usesUnit = true) {
        QPushButton *b = m_buttons[which];
        connect(b, &QPushButton::clicked, this, action);
        if (usesUnit)
            m_unitButtons << b;
    };
    // Each operation of the unit ends with a sentence on the status line.
    on(Button::readBlock, [this, &m] { report(Action::ReadBlock, readBlock(m)); });
    on(Button::readAll, [this, &m] { report(Action::ReadAll, readAllBlocks(m)); });
    on(Button::setBlock, [this, &m] { report(Action::SetBlock, setBlock(m)); });
    on(Button::setAll, [this, &m] { report(Action::SetAll, setAll(m)); });
    on(Button::resetBlock, [this, &m] { report(Action::ResetBlock, resetBlock(m)); });
    on(Button::totalReset, [this, &m] { report(Action::TotalReset, totalReset(m)); });
    // Stepping and copying keep usesUnit at its default, so they are disabled while the unit is
    // busy, like the operations above.
    on(Button::previousBlock, [&m] { stepBlock(m, -1); });
    on(Button::nextBlock, [&m] { stepBlock(m, 1); });
    on(Button::copyData, [&m] { copyData(m); });
    on(Button::downloadOk, [this] { downloadAndKeep(); });
    on(Button::resetZeroGain, [this, &m] { report(Action::ResetZeroGain, resetZeroGain(m)); });
    on(Button::writeDelay, [this, &m] { report(Action::WriteDelay, writeDelay(m)); });
    on(Button::readClock, [this, &m] { report(Action::ReadClock, readClock(m)); });
    on(Button::writeClock, [this, &m] { report(Action::WriteClock, writeClock(m)); });
    // These pass false and join m_lockedWhileRunning below instead, which updateEnabled also
    // disables while running.
    on(Button::pcClock, [&m] { fillPcClock(m, QDateTime::currentDateTime()); }, false);
    on(Button::nextDownloadBlock, [&m] { stepDownloadBlock(m, 1); }, false);
    on(Button::previousDownloadBlock, [&m] { stepDownloadBlock(m, -1); }, false);
    on(Button::folder, [this] { openFolderWindow(); }, false);
    // What a running operation reads: the port, the folder, the download
    // block and the clock fields. They wait for it to end.
    for (Button which : {Button::pcClock, Button::nextDownloadBlock, Button::previousDownloadBlock, Button::folder})
        m_lockedWhileRunning << m_buttons[which];
    // The four port radio buttons are locked as well, so the option cannot change under a running
    // exchange.
    for (QAbstractButton *r : m_settingsTab->portGroup()->buttons())
        m_lockedWhileRunning << r;
    // About, Surveys, Help, Guide and Show survey stay usable during an exchange; Assign ports is
    // enabled separately in updateEnabled.
    on(Button::about, [this] { openAboutWindow(); }, false);
    on(Button::surveys, [this] { openSurveysWindow(); }, false);
    on(Button::help, [this] { openHelp(); }, false);
    on(Button::guide, [this] { openGuide(); }, false);
    on(Button::assignPorts, [this] { openPortChooser(); }, false);
    on(Button::showSurvey, [this] { showLastSurvey(); }, false);

    // The group's id i maps to option i + 1, so id 0 is Com 1.
    connect(m_settingsTab->portGroup(), &QButtonGroup::idClicked, this, [&m](int i) { m.unit.portNumber = i + 1; });
    // This runs last, after the settings tab's port group exists and m_assigned has been filled by
    // the constructor.
    applyPorts();
}

void MainWindow::load()
{
    Manager &m = *m_manager;
    // Both blocks start at 1, and the block box shows it as "01".
    m.editor.downloadBlock = 1;
    m.editor.currentBlock = 1;
    m.setField(EditorField::block, QStringLiteral("01"));
    m.headerFile.setPath(m_headerFilePath.isEmpty() ? HeaderFile::defaultPath() : m_headerFilePath);
    // click() rather than setChecked, so idClicked fires and sets portNumber to 1.
    m_settingsTab->portGroup()->button(0)->click();
    startHeaders(m);
    // This comes after the defaults above, so remembered blocks and folder override them.
    restoreRemembered();
    // Only from here does updateEnabled act, and this call performs the first real enabling.
    m_loaded = true;
    m_editor->setChecking(true);
    updateEnabled();
}

void MainWindow::showTab(int index)
{
    // The index follows the tab order: 0 is Header Data, 1 is Download Data, 2 is Setup.
    for (int i = 0; i < 3; ++i)
        m_pages[i]->setVisible(i == index);
}

void MainWindow::updateEnabled()
{
    if (!m_loaded)
        return;
    const bool idle = !m_manager->running();
    for (QPushButton *b : m_unitButtons)
        b->setEnabled(idle);
    // Ok also needs downloadEnabled, which is set when a folder is chosen or a remembered one is
    // restored.
    m_buttons[Button::downloadOk]->setEnabled(idle && m_manager->downloadEnabled());
    // A device changed under a running exchange would take effect half-way.
    m_buttons[Button::assignPorts]->setEnabled(idle);
    if (m_portChooser)
        m_portChooser->setChangesAllowed(idle);
    for (QWidget *w : m_lockedWhileRunning)
        w->setEnabled(idle);
    if (m_folderWindow)
        m_folderWindow->setEnabled(idle);
    // The editor boxes turn read-only while an exchange runs, so fields an operation reads cannot
    // change halfway.
    m_editor->setReadOnly(!idle);
}

QLineEdit *MainWindow::box(EditorField f) const
{
    return m_editor->edit(f);
}

SurveysWindow *MainWindow::surveysWindow() const
{
    return m_surveysWindow;
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // Closing while the unit is talking stops the exchange at its next wait,
    // as a stopped operation does: the port is closed and the files of earlier
    // downloads stay. The operator says so first.
    if (m_manager->running()) {
        QMessageBox box(QMessageBox::Question, text::appTitle,
                        QStringLiteral("An exchange with the unit is running. Stop it and close?"),
                        QMessageBox::Yes | QMessageBox::No, this);
        box.setObjectName(QStringLiteral("closeWhileBusy"));
        // No is the default, so pressing Enter keeps the exchange running.
        box.setDefaultButton(QMessageBox::No);
        if (box.exec() != QMessageBox::Yes) {
            // Ignoring the event keeps the window open and the exchange going.
            event->ignore();
            return;
        }
    }
    // Then the program ends at once, whatever else is open; a running
    // exchange closes its port on the way out.
    rememberOnClose();
    event->accept();
    QApplication::closeAllWindows();
    // exit(0) leaves the event loop even if another window stays open.
    QCoreApplication::exit(0);
}
