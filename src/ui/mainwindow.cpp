#include "mainwindow.h"

#include "aboutwindow.h"
#include "folderwindow.h"
#include "guioperator.h"

#include "core/manager.h"
#include "download/download.h"
#include "download/readback.h"
#include "headers/editor.h"
#include "headers/blockheader.h"
#include "headers/editorio.h"
#include "headers/headerfile.h"
#include "headers/programming.h"
#include "link/qtserialport.h"
#include "reset/reset.h"
#include "settings/settings.h"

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
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTabBar>
#include <QUrl>
#include <QValidator>
#include <QVBoxLayout>

namespace {

const char *const manualUrl = "https://www.marvolex.example/manuals/MARVOLEXmanuale.pdf";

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

// Refuses, as they are typed, characters the header file and the unit cannot
// hold (one byte each, Latin-1).
class StorableTextValidator : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString &input, int &) const override
    {
        return storableText(input) ? Acceptable : Invalid;
    }
};

} // namespace

MainWindow::MainWindow(const Options &options, QWidget *parent)
    : QWidget(parent), m_headerFilePath(options.headerFilePath)
{
    setObjectName(QStringLiteral("Scaricodati"));
    setWindowTitle(text::appTitle);
    setAttribute(Qt::WA_DeleteOnClose, false);

    m_port = std::make_unique<QtSerialPort>(options.ports);

    auto *root = new QHBoxLayout(this);
    root->addWidget(buildControlPanel());

    auto *right = new QVBoxLayout;
    m_tabs = new QTabBar(this);
    m_tabs->setObjectName(QStringLiteral("TabStrip1"));
    m_tabs->addTab(QStringLiteral("Header Data"));
    m_tabs->addTab(QStringLiteral("Download Data"));
    m_tabs->addTab(QStringLiteral("Setup marvoLEX"));
    m_tabs->setExpanding(false);
    right->addWidget(m_tabs);

    auto *pages = new QFrame(this);
    pages->setFrameShape(QFrame::StyledPanel);
    auto *pagesLayout = new QGridLayout(pages);
    m_frames[0] = buildHeaderFrame();
    m_frames[1] = buildDownloadFrame();
    m_frames[2] = buildSetupFrame();
    for (QFrame *f : m_frames) {
        f->setParent(pages);
        pagesLayout->addWidget(f, 0, 0);
    }
    right->addWidget(pages, 1);
    right->addWidget(buildBusyIndicator());
    root->addLayout(right, 1);

    m_operator = std::make_unique<GuiOperator>(this, m_busy, m_progress);
    m_manager = std::make_unique<Manager>(*m_port, *m_operator);

    bindBoxes();
    connectButtons();
    connect(m_tabs, &QTabBar::currentChanged, this, &MainWindow::showTab);
    connect(m_manager.get(), &Manager::runningChanged, this, &MainWindow::updateEnabled);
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
    // The boxes go before the manager they mirror.
    m_manager->boxes.disconnect(this);
}

QWidget *MainWindow::buildControlPanel()
{
    auto *panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("ControlPanel"));
    panel->setFrameShape(QFrame::StyledPanel);
    auto *l = new QVBoxLayout(panel);
    l->addWidget(title(QStringLiteral("Control Panel"), panel), 0, Qt::AlignHCenter);

    struct PanelButton { const char *name; const char *caption; QStyle::StandardPixmap icon; };
    const PanelButton buttons[] = {
        {"Command3", " Read Block", QStyle::SP_ArrowDown},
        {"Command8", " Read All Blocks", QStyle::SP_FileDialogDetailedView},
        {"Command6", "Set Block", QStyle::SP_ArrowUp},
        {"sscommand6", "Set All", QStyle::SP_FileDialogListView},
        {"Command7", " Reset Block", QStyle::SP_DialogResetButton},
        {"ssCommand8", " Total Reset", QStyle::SP_TrashIcon},
        {"Command12", "Help", QStyle::SP_DialogHelpButton},
        {"Command11", "About", QStyle::SP_MessageBoxInformation},
    };
    for (const PanelButton &s : buttons) {
        QPushButton *b = makeButton(QLatin1String(s.name), QLatin1String(s.caption), panel);
        b->setIcon(style()->standardIcon(s.icon));
        b->setIconSize(QSize(24, 24));
        b->setMinimumSize(160, 44);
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
    blockRow->addWidget(makeButton(QStringLiteral("sscommand9"), QStringLiteral("-"), f));
    blockRow->addWidget(makeBox(Box::Text2, f));
    blockRow->addWidget(makeButton(QStringLiteral("sscommand10"), QStringLiteral("+"), f));
    blockRow->addStretch(1);
    g->addLayout(blockRow, row++, 1, 1, 3);
    g->addWidget(makeButton(QStringLiteral("sscommand11"), QStringLiteral("Copy Data"), f), row++, 1, 1, 2);

    auto addRow = [&](const QString &cap, Box b, const QString &hint = {}) {
        g->addWidget(caption(cap, f), row, 0);
        g->addWidget(makeBox(b, f), row, 1, 1, 2);
        if (!hint.isEmpty())
            g->addWidget(caption(hint, f), row, 3);
        ++row;
    };
    addRow(QStringLiteral("Client  :"), Box::Text3);
    addRow(QStringLiteral("Site :"), Box::Text4);
    addRow(QStringLiteral("Tube no :"), Box::Text5);

    g->addWidget(caption(QStringLiteral("Depth  :"), f), row, 0);
    QLineEdit *metres = makeBox(Box::Text6, f);
    metres->setToolTip(QStringLiteral("Inserire cifre senza punto decimale"));
    g->addWidget(metres, row, 1);
    g->addWidget(makeBox(Box::Text13, f), row, 2);
    g->addWidget(caption(QStringLiteral("Max.  100.0 mt.     Max.  200.0 mt.  "), f), row, 3);
    ++row;

    addRow(QStringLiteral("Readout no  :"), Box::Text10);
    addRow(QStringLiteral("Date  :"), Box::Text11, QStringLiteral("DDMMYY"));
    addRow(QStringLiteral("Time  :"), Box::Text12, QStringLiteral("HHMMSS"));

    // step, guides and north travel with the header but are never shown
    for (Box b : {Box::Text7, Box::Text8, Box::Text9}) {
        QLineEdit *e = makeBox(b, f);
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
    blockRow->addWidget(makeButton(QStringLiteral("Command2"), QStringLiteral("-"), f));
    blockRow->addWidget(makeBox(Box::numblocco, f));
    blockRow->addWidget(makeButton(QStringLiteral("Command1"), QStringLiteral("+"), f));
    blockRow->addStretch(1);
    g->addLayout(blockRow, row++, 1, 1, 3);

    QPushButton *folder = makeButton(QStringLiteral("Command10"), QStringLiteral("Folder"), f);
    folder->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    g->addWidget(folder, row++, 1);

    g->addWidget(caption(QStringLiteral("FILE NAME :"), f), row, 0);
    QLineEdit *fileName = makeBox(Box::Text1, f);
    fileName->setReadOnly(true);
    g->addWidget(fileName, row++, 1, 1, 3);

    g->addWidget(caption(QStringLiteral("RAM Address"), f, QStringLiteral("Label28")), row, 0);
    QLineEdit *address = makeBox(Box::Text17, f);
    address->setReadOnly(true);
    address->setMaximumWidth(90);
    g->addWidget(address, row++, 1);

    m_progress = new QProgressBar(f);
    m_progress->setObjectName(QStringLiteral("downloadProgress"));
    m_progress->setFormat(QStringLiteral("%v / %m lines"));
    QSizePolicy keepPlace = m_progress->sizePolicy();
    keepPlace.setRetainSizeWhenHidden(true);
    m_progress->setSizePolicy(keepPlace);
    g->addWidget(m_progress, row++, 1, 1, 3);

    m_downloadOk = makeButton(QStringLiteral("command3d1"), QStringLiteral("Ok"), f);
    m_downloadOk->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    m_downloadOk->setMinimumWidth(100);
    g->addWidget(m_downloadOk, row++, 1);

    // The channel fields of the header record ride here, never shown.
    const std::pair<Box, const char *> channels[] = {
        {Box::Text18, "Gain 1° Canale"}, {Box::Text19, "Gain 2° Canale"},
        {Box::Text20, "Zero 1° Canale"}, {Box::Text21, "Zero 2° Canale"},
        {Box::Text22, "Punto"}};
    for (const auto &[b, cap] : channels) {
        QLabel *l = caption(QString::fromUtf8(cap), f);
        l->hide();
        QLineEdit *e = makeBox(b, f);
        e->hide();
        e->setEnabled(false);
    }
    g->setRowStretch(row, 1);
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
    zl->addWidget(makeButton(QStringLiteral("Command13"), QStringLiteral("Reset G/Z"), zeroGain), 0, Qt::AlignLeft);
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
    QLineEdit *delay = makeBox(Box::Text16rt, params);
    delay->setMaximumWidth(60);
    pl->addWidget(delay, 1, 0);
    pl->addWidget(caption(QStringLiteral("From 3 to 9"), params, QStringLiteral("Label126")), 1, 1);
    pl->addWidget(makeButton(QStringLiteral("Command6scrivi"), QStringLiteral("Write"), params), 2, 0);
    pl->setRowStretch(3, 1);
    g->addWidget(params, 0, 1);

    auto *serial = new QGroupBox(QStringLiteral(" Porta Seriale "), f);
    serial->setObjectName(QStringLiteral("Frameserial"));
    auto *sl = new QVBoxLayout(serial);
    m_portGroup = new QButtonGroup(serial);
    m_portGroup->setObjectName(QStringLiteral("ssOption1"));
    for (int i = 0; i < 4; ++i) {
        auto *r = new QRadioButton(QStringLiteral("Com %1").arg(i + 1), serial);
        r->setObjectName(QStringLiteral("ssOption1_%1").arg(i));
        m_portGroup->addButton(r, i);
        sl->addWidget(r);
    }
    sl->addStretch(1);
    g->addWidget(serial, 1, 0);

    auto *clock = new QGroupBox(QStringLiteral(" Date / Time  "), f);
    clock->setObjectName(QStringLiteral("Frameclock"));
    auto *cl = new QGridLayout(clock);
    cl->addWidget(caption(QStringLiteral("Date  :"), clock), 1, 0);
    cl->addWidget(caption(QStringLiteral("Time    :"), clock), 3, 0);
    const std::pair<Box, const char *> dateBoxes[] = {{Box::Text13a, "DD"}, {Box::Text1a, "MM"}, {Box::Text2a, "YY"}};
    const std::pair<Box, const char *> timeBoxes[] = {{Box::Text14a, "hh"}, {Box::Text3a, "mm"}, {Box::Text4a, "ss"}};
    for (int i = 0; i < 3; ++i) {
        QLineEdit *d = makeBox(dateBoxes[i].first, clock);
        QLineEdit *t = makeBox(timeBoxes[i].first, clock);
        d->setMaximumWidth(40);
        t->setMaximumWidth(40);
        cl->addWidget(caption(QLatin1String(dateBoxes[i].second), clock), 0, i + 1, Qt::AlignHCenter);
        cl->addWidget(d, 1, i + 1);
        cl->addWidget(caption(QLatin1String(timeBoxes[i].second), clock), 2, i + 1, Qt::AlignHCenter);
        cl->addWidget(t, 3, i + 1);
    }
    auto *clockButtons = new QHBoxLayout;
    clockButtons->addWidget(makeButton(QStringLiteral("ssCommand4"), QStringLiteral(" Write Clock"), clock));
    clockButtons->addWidget(makeButton(QStringLiteral("ssCommand3"), QStringLiteral(" Read Clock"), clock));
    clockButtons->addWidget(makeButton(QStringLiteral("pcClock"), QStringLiteral("PC Clock"), clock));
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
    // Keep the place of the caption so the window does not jump when it shows.
    QSizePolicy keep = m_busy->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    m_busy->setSizePolicy(keep);
    return m_busy;
}

QLineEdit *MainWindow::makeBox(Box b, QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(boxName(b));
    e->setMaxLength(boxLimit(b));
    if (boxLimit(b) <= 8) {
        const int chars = qMax(boxLimit(b), 2) + 2;
        e->setMaximumWidth(e->fontMetrics().horizontalAdvance(QLatin1Char('W')) * chars + 12);
    }
    m_boxes[size_t(b)] = e;
    return e;
}

QPushButton *MainWindow::makeButton(const QString &name, const QString &cap, QWidget *parent)
{
    auto *b = new QPushButton(cap, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

void MainWindow::bindBoxes()
{
    Boxes &boxes = m_manager->boxes;
    for (int i = 0; i < boxCount; ++i) {
        const Box b = Box(i);
        QLineEdit *e = m_boxes[size_t(i)];
        if (!e)
            continue;
        e->setText(boxes.text(b));
        e->setValidator(new StorableTextValidator(e));
        connect(e, &QLineEdit::textEdited, &boxes, [&boxes, b](const QString &t) { boxes.setText(b, t); });
        e->installEventFilter(this);
    }
    connect(&boxes, &Boxes::changed, this, [this, &boxes](Box b, const QString &) {
        // What the box holds now: a filter may have changed it again since.
        QLineEdit *e = m_boxes[size_t(b)];
        if (e && e->text() != boxes.text(b))
            e->setText(boxes.text(b));
    });
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    auto *e = qobject_cast<QLineEdit *>(watched);
    if (!e || !m_loaded)
        return QWidget::eventFilter(watched, event);
    const QString name = e->objectName();
    Manager &m = *m_manager;
    if (event->type() == QEvent::FocusOut) {
        // While an exchange runs the boxes are read-only and their checks
        // wait: a message box must not come between "!" and the command.
        if (m.running())
            return false;
        // A message box or another window taking the focus is not the operator
        // leaving the box: only a move within the window runs its check.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason)
            return false;
        if (name == QLatin1String("Text2"))
            checkBlockNumber(m);
        else if (name == QLatin1String("Text3"))
            normaliseName(m, Box::Text3);
        else if (name == QLatin1String("Text4"))
            normaliseName(m, Box::Text4);
        else if (name == QLatin1String("Text5"))
            normaliseName(m, Box::Text5);
        else if (name == QLatin1String("Text6"))
            checkDepth(m, Box::Text6);
        else if (name == QLatin1String("Text13"))
            checkDepth(m, Box::Text13);
        else if (name == QLatin1String("Text10"))
            normaliseReadout(m);
        else if (name == QLatin1String("numblocco"))
            checkDownloadBlockNumber(m);
    } else if (event->type() == QEvent::MouseButtonDblClick && name == QLatin1String("Text13")) {
        toggleTenths(m);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void MainWindow::connectButtons()
{
    Manager &m = *m_manager;
    auto on = [this](const char *name, auto action, bool usesUnit = true) {
        auto *b = findChild<QPushButton *>(QLatin1String(name));
        Q_ASSERT(b);
        connect(b, &QPushButton::clicked, this, action);
        if (usesUnit)
            m_unitButtons << b;
    };
    on("Command3", [&m] { readBlock(m); });
    on("Command8", [&m] { readAllBlocks(m); });
    on("Command6", [&m] { setBlock(m); });
    on("sscommand6", [&m] { setAll(m); });
    on("Command7", [&m] { resetBlock(m); });
    on("ssCommand8", [&m] { totalReset(m); });
    on("sscommand9", [&m] { stepBlock(m, -1); });
    on("sscommand10", [&m] { stepBlock(m, 1); });
    on("sscommand11", [&m] { copyData(m); });
    on("command3d1", [&m] { downloadData(m); });
    on("Command13", [&m] { resetZeroGain(m); });
    on("Command6scrivi", [&m] { writeDelay(m); });
    on("ssCommand3", [&m] { readClock(m); });
    on("ssCommand4", [&m] { writeClock(m); });
    on("pcClock", [&m] { fillPcClock(m, QDateTime::currentDateTime()); }, false);
    on("Command1", [&m] { stepDownloadBlock(m, 1); }, false);
    on("Command2", [&m] { stepDownloadBlock(m, -1); }, false);
    on("Command10", [this] { openFolderWindow(); }, false);
    // What a running operation reads: the port, the folder, the download
    // block and the clock boxes. They wait for it to end.
    for (const char *name : {"pcClock", "Command1", "Command2", "Command10"})
        m_lockedWhileRunning << findChild<QWidget *>(QLatin1String(name));
    for (QAbstractButton *r : m_portGroup->buttons())
        m_lockedWhileRunning << r;
    on("Command11", [this] { openAboutWindow(); }, false);
    on("Command12", [this] { openHelp(); }, false);

    connect(m_portGroup, &QButtonGroup::idClicked, this, [&m](int i) { m.portNumber = i + 1; });
    for (QAbstractButton *r : m_portGroup->buttons()) {
        const int n = m_portGroup->id(r) + 1;
        r->setToolTip(QStringLiteral("Opens %1").arg(m_port->deviceFor(n)));
    }
}

void MainWindow::load()
{
    Manager &m = *m_manager;
    m.downloadBlock = 1;
    m.currentBlock = 1;
    m.setBox(Box::Text2, QStringLiteral("01"));
    m.headerFile.setPath(m_headerFilePath.isEmpty() ? HeaderFile::defaultPath() : m_headerFilePath);
    m_portGroup->button(0)->click();
    startHeaders(m);
    m_loaded = true;
    updateEnabled();
}

void MainWindow::showTab(int index)
{
    for (int i = 0; i < 3; ++i)
        m_frames[i]->setVisible(i == index);
}

void MainWindow::updateEnabled()
{
    if (!m_loaded)
        return;
    const bool idle = !m_manager->running();
    for (QPushButton *b : m_unitButtons)
        b->setEnabled(idle);
    m_downloadOk->setEnabled(idle && m_manager->downloadEnabled());
    for (QWidget *w : m_lockedWhileRunning)
        w->setEnabled(idle);
    if (m_folderWindow)
        m_folderWindow->setEnabled(idle);
    // What an exchange sends is taken from the boxes: they wait for it to end.
    for (int i = 0; i < boxCount; ++i) {
        const Box b = Box(i);
        if (m_boxes[size_t(i)] && b != Box::Text1 && b != Box::Text17)
            m_boxes[size_t(i)]->setReadOnly(!idle);
    }
}

void MainWindow::openFolderWindow()
{
    if (!m_folderWindow) {
        m_folderWindow = new FolderWindow(this);
        m_folderWindow->setEnabled(!m_manager->running());
        connect(m_folderWindow, &FolderWindow::chosen, this, [this](const QString &folder) {
            m_manager->downloadFolder = folder;
            m_manager->setDownloadEnabled(true);
        });
    }
    m_folderWindow->show();
    m_folderWindow->raise();
    m_folderWindow->activateWindow();
}

void MainWindow::openAboutWindow()
{
    if (!m_aboutWindow)
        m_aboutWindow = new AboutWindow(this);
    m_aboutWindow->show();
    m_aboutWindow->raise();
    m_aboutWindow->activateWindow();
}

void MainWindow::openHelp()
{
    // Nothing is reported when the desktop cannot open it.
    QDesktopServices::openUrl(QUrl(QString::fromLatin1(manualUrl)));
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // Closing the main window ends the program at once, whatever else is open
    // or running; a running exchange closes its port on the way out.
    event->accept();
    QApplication::closeAllWindows();
    QCoreApplication::exit(0);
}
