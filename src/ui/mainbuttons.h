#pragma once

#include <array>
#include <cstddef>

class QPushButton;
class QString;
class QWidget;

// The main window's buttons, each made once (by the tab or panel that shows
// it) with its object name and Alt+letter, and found by what it does.
enum class MainButton {
    readBlock, readAll, setBlock, setAll, resetBlock, totalReset, surveys, help, guide, about,
    previousBlock, nextBlock, copyData, previousDownloadBlock, nextDownloadBlock, folder,
    downloadOk, showSurvey, resetZeroGain, writeDelay, assignPorts, writeClock, readClock, pcClock,
    Count
};

class MainButtons
{
public:
    QPushButton *make(MainButton which, const QString &caption, QWidget *parent);
    QPushButton *operator[](MainButton which) const { return m_buttons[size_t(which)]; }

private:
    std::array<QPushButton *, size_t(MainButton::Count)> m_buttons{};
};
