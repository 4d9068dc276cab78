// The main window's port options: the device each "Com n" opens (standard,
// assigned in the port chooser, or given with --port) and how it shows.
#include "mainwindow.h"

#include "portchooser.h"
#include "screenfit.h"
#include "settingstab.h"
#include "statusline.h"

#include "core/filetarget.h"
#include "form/manager.h"
#include "link/qtserialport.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QLabel>

// Each option's device is chosen in order: --port first, then an assignment; an option left
// unmapped opens the port's standard device.
void MainWindow::applyPorts()
{
    PortNames names;
    for (int n = 1; n <= 4; ++n) {
        if (m_commandLinePorts.isMapped(n))
            names.map(n, m_commandLinePorts.device(n));
        else if (!m_assigned[n - 1].device.isEmpty())
            names.map(n, m_assigned[n - 1].device);
    }
    m_port->setNames(names);

    // A default PortNames gives the standard devices, and each label is decided by comparing
    // against them.
    const PortNames standard;
    for (int n = 1; n <= 4; ++n) {
        const QString device = names.device(n);
        // Only an assignment carries a description; a device given with --port shows without one.
        const QString description =
            !m_commandLinePorts.isMapped(n) ? m_assigned[n - 1].description : QString();
        const QString shown = portLabel(nativePath(device), description);
        m_settingsTab->portGroup()->button(n - 1)->setToolTip(QStringLiteral("Opens %1").arg(shown));
        QLabel *label = m_settingsTab->portLabel(n - 1);
        // For example, Com 3 assigned elsewhere shows "→ device (description)". A remembered
        // device not found shows "(device not found)". Otherwise the label is cleared.
        if (device != standard.device(n))
            label->setText(QStringLiteral("→ %1").arg(shown));
        else if (!m_missing[n - 1].isEmpty())
            label->setText(QStringLiteral("(%1 not found)").arg(nativePath(m_missing[n - 1])));
        else
            label->clear();
        label->setToolTip(m_settingsTab->portGroup()->button(n - 1)->toolTip());
    }
}

void MainWindow::openPortChooser()
{
    if (!m_portChooser) {
        m_portChooser = new PortChooser(m_manager->unit.portNumber, m_listPorts, this);
        connect(m_portChooser, &PortChooser::assigned, this, &MainWindow::assignPort);
        connect(m_portChooser, &PortChooser::defaulted, this, &MainWindow::defaultPort);
    } else {
        // The list as it is now: an adapter may have come or gone.
        m_portChooser->setOption(m_manager->unit.portNumber);
        m_portChooser->refresh();
    }
    // While an exchange runs, the chooser shows its list but allows no changes; updateEnabled
    // updates this as the state changes.
    m_portChooser->setChangesAllowed(!m_manager->running());
    bringForward(m_portChooser);
}

void MainWindow::assignPort(int option, const PortEntry &entry)
{
    const Remembered::Assignment a{entry.device, entry.description};
    m_assigned[option - 1] = a;
    m_missing[option - 1].clear();
    // An assignment made now wins over --port for the rest of this run.
    m_commandLinePorts.unmap(option);
    m_remembered.setAssignment(option, a);
    applyPorts();
    // The option just given a device is the one in use.
    if (!m_manager->running())
        m_settingsTab->portGroup()->button(option - 1)->click();
    m_status->say(QStringLiteral("Com %1 now opens %2")
                      .arg(option)
                      .arg(portLabel(nativePath(entry.device), entry.description)));
}

void MainWindow::defaultPort(int option)
{
    // Clearing the assignment, the missing name and the --port mapping leaves the option unmapped,
    // so applyPorts gives it the standard device.
    m_assigned[option - 1] = {};
    m_missing[option - 1].clear();
    m_commandLinePorts.unmap(option);
    m_remembered.clearAssignment(option);
    applyPorts();
    m_status->say(QStringLiteral("Com %1 opens its standard device %2 again")
                      .arg(option)
                      .arg(nativePath(m_port->deviceFor(option))));
}
