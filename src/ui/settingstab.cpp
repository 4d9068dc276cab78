/*
 * Builds a settings tab as a two-by-two grid of group boxes: zero and gain reset, the delay
 * parameter, the serial port options with their device labels and Assign, and the unit's clock.
 * Buttons and line edits are created through MainButtons::make and EditorBinding::make, so this
 * class keeps pointers only to the port button group and the four labels beside the options, which
 * its accessors hand out for others to wire and fill.
 */
#include "settingstab.h"

#include "editorbinding.h"
#include "mainbuttons.h"
#include "widgetparts.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

SettingsTab::SettingsTab(EditorBinding &editor, MainButtons &buttons, QWidget *parent)
    : QFrame(parent)
{
    QFrame *f = this;
    f->setObjectName(QStringLiteral("Frame3"));
    // Row 0 holds zero/gain and parameters, row 1 serial and clock, and row 2 is left empty to
    // take spare height.
    auto *g = new QGridLayout(f);

    auto *zeroGain = new QGroupBox(QStringLiteral(" Zero/Gain "), f);
    zeroGain->setObjectName(QStringLiteral("Framezerogain"));
    auto *zl = new QVBoxLayout(zeroGain);
    zl->addWidget(buttons.make(MainButton::resetZeroGain, QStringLiteral("Reset G/Z"), zeroGain), 0, Qt::AlignLeft);
    QLabel *zgText = caption(QStringLiteral("To reset gain and zero parameters with the marvoLEX default values press this button"),
                             zeroGain, QStringLiteral("Label22"));
    zgText->setWordWrap(true);
    zl->addWidget(zgText);
    // The stretch keeps the button and its text at the top of the group.
    zl->addStretch(1);
    g->addWidget(zeroGain, 0, 0);

    auto *params = new QGroupBox(QStringLiteral(" Parameters "), f);
    params->setObjectName(QStringLiteral("Frame1parametri"));
    auto *pl = new QGridLayout(params);
    pl->addWidget(caption(QStringLiteral("Delay for Automatic Cycle"), params, QStringLiteral("Label127")), 0, 0, 1, 2);
    QLineEdit *delay = editor.make(EditorField::delay, params);
    delay->setMaximumWidth(60);
    pl->addWidget(delay, 1, 0);
    // "From 3 to 9" is only a caption; no range is checked in this file.
    pl->addWidget(caption(QStringLiteral("From 3 to 9"), params, QStringLiteral("Label126")), 1, 1);
    pl->addWidget(buttons.make(MainButton::writeDelay, QStringLiteral("Write"), params), 2, 0);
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
        // The ids run from 0 to 3, one less than the "Com" number shown, whereas PortChooser
        // counts options from 1 to 4.
        m_portGroup->addButton(r, i);
        sl->addWidget(r, i, 0);
        // The device an option was given instead of its standard one.
        m_portLabels[i] = caption(QString(), serial, QStringLiteral("portLabel_%1").arg(i));
        sl->addWidget(m_portLabels[i], i, 1);
    }
    QPushButton *assign = buttons.make(MainButton::assignPorts, QStringLiteral("Assign…"), serial);
    // Assign sits on row 4, under the four options, and spans both columns.
    sl->addWidget(assign, 4, 0, 1, 2, Qt::AlignLeft);
    sl->setColumnStretch(1, 1);
    // Column 1 takes spare width for long device names, and the empty row 5 keeps the options at
    // the top.
    sl->setRowStretch(5, 1);
    g->addWidget(serial, 1, 0);

    auto *clock = new QGroupBox(QStringLiteral(" Date / Time  "), f);
    clock->setObjectName(QStringLiteral("Frameclock"));
    auto *cl = new QGridLayout(clock);
    cl->addWidget(caption(QStringLiteral("Date  :"), clock), 1, 0);
    cl->addWidget(caption(QStringLiteral("Time    :"), clock), 3, 0);
    // Each pair is a field and the caption shown over its box; the date and time arrays are read
    // in step by the loop below.
    const std::pair<EditorField, const char *> dateBoxes[] = {{EditorField::clockDay, "DD"}, {EditorField::clockMonth, "MM"}, {EditorField::clockYear, "YY"}};
    const std::pair<EditorField, const char *> timeBoxes[] = {{EditorField::clockHour, "hh"}, {EditorField::clockMinute, "mm"}, {EditorField::clockSecond, "ss"}};
    // Column 0 holds "Date :" and "Time :"; columns 1 to 3 hold captions on rows 0 and 2 and boxes
    // on rows 1 and 3.
    for (int i = 0; i < 3; ++i) {
        QLineEdit *d = editor.make(dateBoxes[i].first, clock);
        QLineEdit *t = editor.make(timeBoxes[i].first, clock);
        d->setMaximumWidth(40);
        t->setMaximumWidth(40);
        cl->addWidget(caption(QLatin1String(dateBoxes[i].second), clock), 0, i + 1, Qt::AlignHCenter);
        cl->addWidget(d, 1, i + 1);
        cl->addWidget(caption(QLatin1String(timeBoxes[i].second), clock), 2, i + 1, Qt::AlignHCenter);
        cl->addWidget(t, 3, i + 1);
    }
    auto *clockButtons = new QHBoxLayout;
    clockButtons->addWidget(buttons.make(MainButton::writeClock, QStringLiteral(" Write Clock"), clock));
    clockButtons->addWidget(buttons.make(MainButton::readClock, QStringLiteral(" Read Clock"), clock));
    clockButtons->addWidget(buttons.make(MainButton::pcClock, QStringLiteral("PC Clock"), clock));
    // The clock buttons span all five columns on row 4, and the stretch on column 4 keeps the
    // boxes narrow at the left.
    cl->addLayout(clockButtons, 4, 0, 1, 5);
    cl->setColumnStretch(4, 1);
    g->addWidget(clock, 1, 1);
    g->setRowStretch(2, 1);
}
