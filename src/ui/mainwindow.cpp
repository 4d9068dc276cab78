#include "mainwindow.h"

#include "editorbinding.h"
#include "folderwindow.h"
#include "guioperator.h"
#include "logo.h"
#include "portchooser.h"
#include "screenfit.h"
#include "surveyswindow.h"
#include "tabkeys.h"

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
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStyle>
#include <QTabBar>
#include <QVBoxLayout>

namespace {

QLabel *caption(const QString &text, QWidget *parent, const QString &name = {})
{
    auto *l = new QLabel(text, parent);
    if (!name.isEmpty())
        l->setObjectName(name);
    return l;
}

QLabel *title(const QString &text, QWidget *parent)
{
    QLabel *l = caption(text, parent);
    QFont f = l->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.25);
    l->setFont(f);
    return l;
}

// A page that scrolls when the screen is too small for it (a large scale
// factor on a small display) instead of pushing the window off the screen.
QScrollArea *scrolling(QWidget *page, QWidget *parent)
{
    auto *area = new QScrollArea(parent);
    area->setObjectName(page->objectName() + QStringLiteral("Scroll"));
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setWidget(page);
    return area;
}


} // namespace

MainWindow::MainWindow(const Options &options, QWidget *parent)
    : QWidget(parent), m_headerFilePath(options.headerFilePath), m_remembered(options.settings),
      m_commandLinePorts(options.ports), m_listPorts(options.listPorts), m_openUrl(options.openUrl),
      m_archivePath(options.archivePath)
{
    initUiResources();
    setObjectName(QStringLiteral("Scaricodati"));
    setWindowTitle(text::appTitle);
    setWindowIcon(logoIcon());
    setAttribute(Qt::WA_DeleteOnClose, false);
    if (!m_listPorts)
        m_listPorts = availablePortEntries;
    if (!m_openUrl)
        m_openUrl = [](const QUrl &url) { return QDesktopServices::openUrl(url); };

    m_port = std::make_unique<QtSerialPort>(options.ports);
    m_editor = new EditorBinding(this);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *root = new QHBoxLayout;
    root->setContentsMargins(9, 9, 9, 9);
    outer->addLayout(root, 1);
    QWidget *panel = buildControlPanel();
    QScrollArea *panelScroll = scrolling(panel, this);
    panelScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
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
    m_frames[0] = buildHeaderFrame();
    m_frames[1] = buildDownloadFrame();
    m_frames[2] = buildSetupFrame();
    pagesLayout->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < 3; ++i) {
        m_pages[i] = scrolling(m_frames[i], pages);
        pagesLayout->addWidget(m_pages[i], 0, 0);
    }
    right->addWidget(pages, 1);
    right->addWidget(buildBusyIndicator());
    root->addLayout(right, 1);

    m_status = new StatusLine(this);
    outer->addWidget(m_status);

    m_operator = std::make_unique<GuiOperator>(this, m_busy, m_progress);
    m_operator->showExportFileIn(m_exportFileShown);
    m_operator->showMemoryAddressIn(m_addressShown);
    m_manager = std::make_unique<Manager>(*m_port, *m_operator);

    // Assignments of an earlier run, for the devices that are still there.
    if (m_remembered.enabled()) {
        const QList<PortEntry> present = m_listPorts();
        for (int n = 1; n <= 4; ++n) {
            const Remembered::Assignment a = m_remembered.port(n);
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
    connect(&m_manager->editor, &EditorState::changed, this, [this](EditorField b, const QString &) {
        if (b == EditorField::downloadBlock)
            clearStaleVerdict();
    });
    connect(&m_manager->unit, &Unit::runningChanged, this, &MainWindow::updateEnabled);
    connect(m_manager.get(), &Manager::downloadEnabledChanged, this, &MainWindow::updateEnabled);

    // The design state: the tab "Header Data", busy caption hidden, the header
    // buttons and the download "Ok" disabled until the load.
    showTab(0);
    m_busy->hide();
    m_progress->hide();
    for (QPushButton *b : m_unitButtons)
        b->setEnabled(false);
    load();
}

MainWindow::~MainWindow()
{
    rememberOnClose();
    // The boxes go before the manager they mirror, the Surveys window's query
    // before the archive's connection.
    m_manager->editor.disconnect(this);
    delete m_editor;
    delete m_surveysWindow;
}

QWidget *MainWindow::buildControlPanel()
{
    auto *panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("ControlPanel"));
    panel->setFrameShape(QFrame::StyledPanel);
    auto *l = new QVBoxLayout(panel);
    l->addWidget(title(QStringLiteral("Control Panel"), panel), 0, Qt::AlignHCenter);

    struct PanelButton { Button button; const char *caption; QStyle::StandardPixmap icon; };
    const PanelButton buttons[] = {
        {Button::readBlock, " Read Block", QStyle::SP_ArrowDown},
        {Button::readAll, " Read All Blocks", QStyle::SP_FileDialogDetailedView},
        {Button::setBlock, "Set Block", QStyle::SP_ArrowUp},
        {Button::setAll, "Set All", QStyle::SP_FileDialogListView},
        {Button::resetBlock, " Reset Block", QStyle::SP_DialogResetButton},
        {Button::totalReset, " Total Reset", QStyle::SP_TrashIcon},
        {Button::surveys, "Surveys", QStyle::SP_DirIcon},
        {Button::help, "Help", QStyle::SP_DialogHelpButton},
        {Button::guide, "Guide", QStyle::SP_FileDialogInfoView},
        {Button::about, "About", QStyle::SP_MessageBoxInformation},
    };
    for (const PanelButton &s : buttons) {
        QPushButton *b = makeButton(s.button, QLatin1String(s.caption), panel);
        b->setIcon(style()->standardIcon(s.icon));
        b->setIconSize(QSize(24, 24));
        b->setMinimumSize(160, 36);
        b->setStyleSheet(QStringLiteral("text-align: left; padding-left: 10px;"));
        l->addWidget(b);
    }
    l->addStretch(1);
    return panel;
}

QFrame *MainWindow::buildHeaderFrame()
{
    auto *f = new QFrame(this);
    f->setObjectName(QStringLiteral("Frame1"));
    auto *g = new QGridLayout(f);
    g->setColumnStretch(4, 1);
    int row = 0;
    g->addWidget(title(QStringLiteral("Blocks Header"), f), row++, 0, 1, 5);

    g->addWidget(caption(QStringLiteral("Block  Number (01-30)  :"), f), row, 0);
    auto *blockRow = new QHBoxLayout;
    blockRow->addWidget(makeButton(Button::previousBlock, QStringLiteral("-"), f));
    blockRow->addWidget(m_editor->make(EditorField::block, f));
    blockRow->addWidget(makeButton(Button::nextBlock, QStringLiteral("+"), f));
    blockRow->addStretch(1);
    g->addLayout(blockRow, row++, 1, 1, 3);
    g->addWidget(makeButton(Button::copyData, QStringLiteral("Copy Data"), f), row++, 1, 1, 2);

    auto addRow = [&](const QString &cap, EditorField b, const QString &hint = {}) {
        g->addWidget(caption(cap, f), row, 0);
        g->addWidget(m_editor->make(b, f), row, 1, 1, 2);
        if (!hint.isEmpty())
            g->addWidget(caption(hint, f), row, 3);
        ++row;
    };
    addRow(QStringLiteral("Client  :"), EditorField::client);
    addRow(QStringLiteral("Site :"), EditorField::site);
    addRow(QStringLiteral("Tube no :"), EditorField::tubeNo);

    g->addWidget(caption(QStringLiteral("Depth  :"), f), row, 0);
    QLineEdit *metres = m_editor->make(EditorField::depthMetres, f);
    metres->setToolTip(QStringLiteral("Inserire cifre senza punto decimale"));
    g->addWidget(metres, row, 1);
    g->addWidget(m_editor->make(EditorField::depthTenths, f), row, 2);
    g->addWidget(caption(QStringLiteral("Max.  100.0 mt.     Max.  200.0 mt.  "), f), row, 3);
    ++row;

    addRow(QStringLiteral("Readout no  :"), EditorField::readoutNo);
    addRow(QStringLiteral("Date  :"), EditorField::date, QStringLiteral("DDMMYY"));
    addRow(QStringLiteral("Time  :"), EditorField::time, QStringLiteral("HHMMSS"));

    // step, guides and north travel with the header but are never shown
    for (EditorField b : {EditorField::step, EditorField::guidesNo, EditorField::north}) {
        QLineEdit *e = m_editor->make(b, f);
        e->hide();
    }
    g->setRowStretch(row, 1);
    return f;
}

QFrame *MainWindow::buildDownloadFrame()
{
    auto *f = new QFrame(this);
    f->setObjectName(QStringLiteral("Frame2"));
    auto *g = new QGridLayout(f);
    g->setColumnStretch(3, 1);
    int row = 0;
    g->addWidget(title(QStringLiteral("Download Data"), f), row++, 0, 1, 4);

    g->addWidget(caption(QStringLiteral("Block Number (01-30)  :"), f), row, 0);
    auto *blockRow = new QHBoxLayout;
    blockRow->addWidget(makeButton(Button::previousDownloadBlock, QStringLiteral("-"), f));
    blockRow->addWidget(m_editor->make(EditorField::downloadBlock, f));
    blockRow->addWidget(makeButton(Button::nextDownloadBlock, QStringLiteral("+"), f));
    blockRow->addStretch(1);
    g->addLayout(blockRow, row++, 1, 1, 3);

    QPushButton *folder = makeButton(Button::folder, QStringLiteral("Folder"), f);
    folder->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    g->addWidget(folder, row, 1);
    // The folder the files go to, once chosen.
    m_folderLabel = new QLabel(f);
    m_folderLabel->setObjectName(QStringLiteral("downloadFolder"));
    m_folderLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_folderLabel->setWordWrap(true);
    g->addWidget(m_folderLabel, row++, 2, 1, 2);

    g->addWidget(caption(QStringLiteral("FILE NAME :"), f), row, 0);
    auto *fileName = new QLineEdit(f);
    fileName->setObjectName(QStringLiteral("Text1"));
    m_exportFileShown = fileName;
    fileName->setReadOnly(true);
    g->addWidget(fileName, row++, 1, 1, 3);

    g->addWidget(caption(QStringLiteral("RAM Address"), f, QStringLiteral("Label28")), row, 0);
    auto *address = new QLineEdit(f);
    address->setObjectName(QStringLiteral("Text17"));
    m_addressShown = address;
    address->setReadOnly(true);
    address->setMaximumWidth(90);
    g->addWidget(address, row, 1);

    m_progress = new QProgressBar(f);
    m_progress->setObjectName(QStringLiteral("downloadProgress"));
    m_progress->setFormat(QStringLiteral("%v / %m lines"));
    QSizePolicy keepPlace = m_progress->sizePolicy();
    keepPlace.setRetainSizeWhenHidden(true);
    m_progress->setSizePolicy(keepPlace);
    // Beside the address, so that the result below fits a small screen.
    g->addWidget(m_progress, row++, 2, 1, 2);

    m_downloadOk = makeButton(Button::downloadOk, QStringLiteral("Ok"), f);
    m_downloadOk->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    m_downloadOk->setMinimumWidth(100);
    g->addWidget(m_downloadOk, row, 1);

    // After a download: the check's verdict, and the survey in its window,
    // on the rows right under "Ok" so that they fit a small screen.
    m_showSurvey = makeButton(Button::showSurvey, QStringLiteral("Show survey"), f);
    m_showSurvey->hide();
    g->addWidget(m_showSurvey, row++, 2, Qt::AlignLeft);
    m_downloadVerdict = new QLabel(f);
    m_downloadVerdict->setObjectName(QStringLiteral("downloadVerdict"));
    m_downloadVerdict->setWordWrap(true);
    m_downloadVerdict->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_downloadVerdict->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The verdict takes the room left under it, so that a wrapped verdict
    // shows whole.
    g->setRowStretch(row, 1);
    g->addWidget(m_downloadVerdict, row++, 0, 1, 4);

    // The channel fields of the header record ride here, never shown.
    const std::pair<EditorField, const char *> channels[] = {
        {EditorField::gain1, "Gain 1° Canale"}, {EditorField::gain2, "Gain 2° Canale"},
        {EditorField::zero1, "Zero 1° Canale"}, {EditorField::zero2, "Zero 2° Canale"},
        {EditorField::point, "Punto"}};
    for (const auto &[b, cap] : channels) {
        QLabel *l = caption(QString::fromUtf8(cap), f);
        l->hide();
        QLineEdit *e = m_editor->make(b, f);
        e->hide();
        e->setEnabled(false);
    }
    return f;
}

QFrame *MainWindow::buildSetupFrame()
{
    auto *f = new QFrame(this);
    f->setObjectName(QStringLiteral("Frame3"));
    auto *g = new QGridLayout(f);

    auto *zeroGain = new QGroupBox(QStringLiteral(" Zero/Gain "), f);
    zeroGain->setObjectName(QStringLiteral("Framezerogain"));
    auto *zl = new QVBoxLayout(zeroGain);
    zl->addWidget(makeButton(Button::resetZeroGain, QStringLiteral("Reset G/Z"), zeroGain), 0, Qt::AlignLeft);
    QLabel *zgText = caption(QStringLiteral("To reset gain and zero parameters with the marvoLEX default values press this button"),
                             zeroGain, QStringLiteral("Label22"));
    zgText->setWordWrap(true);
    zl->addWidget(zgText);
    zl->addStretch(1);
    g->addWidget(zeroGain, 0, 0);

    auto *params = new QGroupBox(QStringLiteral(" Parameters "), f);
    params->setObjectName(QStringLiteral("Frame1parametri"));
    auto *pl = new QGridLayout(params);
    pl->addWidget(caption(QStringLiteral("Delay for Automatic Cycle"), params, QStringLiteral("Label127")), 0, 0, 1, 2);
    QLineEdit *delay = m_editor->make(EditorField::delay, params);
    delay->setMaximumWidth(60);
    pl->addWidget(delay, 1, 0);
    pl->addWidget(caption(QStringLiteral("From 3 to 9"), params, QStringLiteral("Label126")), 1, 1);
    pl->addWidget(makeButton(Button::writeDelay, QStringLiteral("Write"), params), 2, 0);
    pl->setRowStretch(3, 1);
    g->addWidget(params, 0, 1);

    auto *serial = new QGroupBox(QStringLiteral(" Porta Seriale "), f);
    serial->setObjectName(QStringLiteral("Frameserial"));
    auto *sl = new QGridLayout(serial);
    m_portGroup = new QButtonGroup(serial);
    m_portGroup->setObjectName(QStringLiteral("ssOption1"));
    for (int i = 0; i < 4; ++i) {
        auto *r = new QRadioButton(QStringLiteral("Com %1").arg(i + 1), serial);
        r->setObjectName(QStringLiteral("ssOption1_%1").arg(i));
        m_portGroup->addButton(r, i);
        sl->addWidget(r, i, 0);
        // The device an option was given instead of its standard one.
        m_portLabels[i] = caption(QString(), serial, QStringLiteral("portLabel_%1").arg(i));
        sl->addWidget(m_portLabels[i], i, 1);
    }
    m_assignPorts = makeButton(Button::assignPorts, QStringLiteral("Assign…"), serial);
    sl->addWidget(m_assignPorts, 4, 0, 1, 2, Qt::AlignLeft);
    sl->setColumnStretch(1, 1);
    sl->setRowStretch(5, 1);
    g->addWidget(serial, 1, 0);

    auto *clock = new QGroupBox(QStringLiteral(" Date / Time  "), f);
    clock->setObjectName(QStringLiteral("Frameclock"));
    auto *cl = new QGridLayout(clock);
    cl->addWidget(caption(QStringLiteral("Date  :"), clock), 1, 0);
    cl->addWidget(caption(QStringLiteral("Time    :"), clock), 3, 0);
    const std::pair<EditorField, const char *> dateBoxes[] = {{EditorField::clockDay, "DD"}, {EditorField::clockMonth, "MM"}, {EditorField::clockYear, "YY"}};
    const std::pair<EditorField, const char *> timeBoxes[] = {{EditorField::clockHour, "hh"}, {EditorField::clockMinute, "mm"}, {EditorField::clockSecond, "ss"}};
    for (int i = 0; i < 3; ++i) {
        QLineEdit *d = m_editor->make(dateBoxes[i].first, clock);
        QLineEdit *t = m_editor->make(timeBoxes[i].first, clock);
        d->setMaximumWidth(40);
        t->setMaximumWidth(40);
        cl->addWidget(caption(QLatin1String(dateBoxes[i].second), clock), 0, i + 1, Qt::AlignHCenter);
        cl->addWidget(d, 1, i + 1);
        cl->addWidget(caption(QLatin1String(timeBoxes[i].second), clock), 2, i + 1, Qt::AlignHCenter);
        cl->addWidget(t, 3, i + 1);
    }
    auto *clockButtons = new QHBoxLayout;
    clockButtons->addWidget(makeButton(Button::writeClock, QStringLiteral(" Write Clock"), clock));
    clockButtons->addWidget(makeButton(Button::readClock, QStringLiteral(" Read Clock"), clock));
    clockButtons->addWidget(makeButton(Button::pcClock, QStringLiteral("PC Clock"), clock));
    cl->addLayout(clockButtons, 4, 0, 1, 5);
    cl->setColumnStretch(4, 1);
    g->addWidget(clock, 1, 1);
    g->setRowStretch(2, 1);
    return f;
}

QFrame *MainWindow::buildBusyIndicator()
{
    m_busy = new QFrame(this);
    m_busy->setObjectName(QStringLiteral("Shape1"));
    m_busy->setFrameShape(QFrame::Box);
    m_busy->setLineWidth(2);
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

namespace {

// Each button's object name, and the Alt+letter that presses it (0: none).
// The captions stay as they are, so the letter is named in the tooltip.
struct ButtonInfo
{
    const char *name;
    int key;
};
constexpr std::array<ButtonInfo, size_t(MainWindow::Button::Count)> buttonInfos{{
    {"Command3", Qt::Key_R},        // readBlock
    {"Command8", Qt::Key_A},        // readAll
    {"Command6", Qt::Key_S},        // setBlock
    {"sscommand6", Qt::Key_L},      // setAll
    {"Command7", Qt::Key_E},        // resetBlock
    {"ssCommand8", Qt::Key_T},      // totalReset
    {"CommandSurveys", Qt::Key_U},  // surveys
    {"Command12", Qt::Key_H},       // help
    {"guideButton", Qt::Key_G},     // guide
    {"Command11", Qt::Key_B},       // about
    {"sscommand9", 0},              // previousBlock
    {"sscommand10", 0},             // nextBlock
    {"sscommand11", Qt::Key_C},     // copyData
    {"Command2", 0},                // previousDownloadBlock
    {"Command1", 0},                // nextDownloadBlock
    {"Command10", Qt::Key_F},       // folder
    {"command3d1", Qt::Key_O},      // downloadOk
    {"showSurvey", Qt::Key_W},      // showSurvey
    {"Command13", 0},               // resetZeroGain
    {"Command6scrivi", 0},          // writeDelay
    {"assignPorts", 0},             // assignPorts
    {"ssCommand4", 0},              // writeClock
    {"ssCommand3", 0},              // readClock
    {"pcClock", 0},                 // pcClock
}};

} // namespace

QPushButton *MainWindow::makeButton(Button which, const QString &cap, QWidget *parent)
{
    const ButtonInfo &info = buttonInfos[size_t(which)];
    auto *b = new QPushButton(cap, parent);
    b->setObjectName(QLatin1String(info.name));
    b->setAutoDefault(false);
    if (info.key) {
        const QKeySequence seq(Qt::ALT | Qt::Key(info.key));
        b->setShortcut(seq);
        b->setToolTip(seq.toString(QKeySequence::NativeText));
    }
    m_buttons[size_t(which)] = b;
    return b;
}

void MainWindow::connectButtons()
{
    Manager &m = *m_manager;
    auto on = [this](Button which, auto action, bool usesUnit = true) {
        QPushButton *b = m_buttons[size_t(which)];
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
    on(Button::previousBlock, [&m] { stepBlock(m, -1); });
    on(Button::nextBlock, [&m] { stepBlock(m, 1); });
    on(Button::copyData, [&m] { copyData(m); });
    on(Button::downloadOk, [this] { downloadAndKeep(); });
    on(Button::resetZeroGain, [this, &m] { report(Action::ResetZeroGain, resetZeroGain(m)); });
    on(Button::writeDelay, [this, &m] { report(Action::WriteDelay, writeDelay(m)); });
    on(Button::readClock, [this, &m] { report(Action::ReadClock, readClock(m)); });
    on(Button::writeClock, [this, &m] { report(Action::WriteClock, writeClock(m)); });
    on(Button::pcClock, [&m] { fillPcClock(m, QDateTime::currentDateTime()); }, false);
    on(Button::nextDownloadBlock, [&m] { stepDownloadBlock(m, 1); }, false);
    on(Button::previousDownloadBlock, [&m] { stepDownloadBlock(m, -1); }, false);
    on(Button::folder, [this] { openFolderWindow(); }, false);
    // What a running operation reads: the port, the folder, the download
    // block and the clock fields. They wait for it to end.
    for (Button which : {Button::pcClock, Button::nextDownloadBlock, Button::previousDownloadBlock, Button::folder})
        m_lockedWhileRunning << m_buttons[size_t(which)];
    for (QAbstractButton *r : m_portGroup->buttons())
        m_lockedWhileRunning << r;
    on(Button::about, [this] { openAboutWindow(); }, false);
    on(Button::surveys, [this] { openSurveysWindow(); }, false);
    on(Button::help, [this] { openHelp(); }, false);
    on(Button::guide, [this] { openGuide(); }, false);
    on(Button::assignPorts, [this] { openPortChooser(); }, false);
    on(Button::showSurvey, [this] { showLastSurvey(); }, false);

    connect(m_portGroup, &QButtonGroup::idClicked, this, [&m](int i) { m.unit.portNumber = i + 1; });
    applyPorts();
}

void MainWindow::load()
{
    Manager &m = *m_manager;
    m.editor.downloadBlock = 1;
    m.editor.currentBlock = 1;
    m.setField(EditorField::block, QStringLiteral("01"));
    m.headerFile.setPath(m_headerFilePath.isEmpty() ? HeaderFile::defaultPath() : m_headerFilePath);
    m_portGroup->button(0)->click();
    startHeaders(m);
    restoreRemembered();
    m_loaded = true;
    m_editor->setChecking(true);
    updateEnabled();
}

void MainWindow::showTab(int index)
{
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
    m_downloadOk->setEnabled(idle && m_manager->downloadEnabled());
    // A device changed under a running exchange would take effect half-way.
    m_assignPorts->setEnabled(idle);
    if (m_portChooser)
        m_portChooser->setChangesAllowed(idle);
    for (QWidget *w : m_lockedWhileRunning)
        w->setEnabled(idle);
    if (m_folderWindow)
        m_folderWindow->setEnabled(idle);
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
        box.setDefaultButton(QMessageBox::No);
        if (box.exec() != QMessageBox::Yes) {
            event->ignore();
            return;
        }
    }
    // Then the program ends at once, whatever else is open; a running
    // exchange closes its port on the way out.
    rememberOnClose();
    event->accept();
    QApplication::closeAllWindows();
    QCoreApplication::exit(0);
}
