#include "mainbuttons.h"

#include <QKeySequence>
#include <QPushButton>
#include <QString>

namespace {

// Each button's object name, and the Alt+letter that presses it (0: none).
// The captions stay as they are, so the letter is named in the tooltip.
struct ButtonInfo
{
    const char *name;
    int key;
};
constexpr std::array<ButtonInfo, size_t(MainButton::Count)> buttonInfos{{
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

QPushButton *MainButtons::make(MainButton which, const QString &cap, QWidget *parent)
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

