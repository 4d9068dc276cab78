#pragma once

#include "link/portlist.h"

#include <QDialog>
#include <functional>

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

// "Assign…" beside the options "Com 1".."Com 4": the serial ports the system
// reports, one a row, and the buttons that assign the chosen one to an option
// or give the option back its standard device.
class PortChooser : public QDialog
{
    Q_OBJECT
public:
    using Lister = std::function<QList<PortEntry>()>;

    PortChooser(int option, Lister lister, QWidget *parent = nullptr);

    void setOption(int option);
    int option() const;
    // Lists the ports again.
    void refresh();
    const QList<PortEntry> &entries() const { return m_entries; }
    // Assign and Default are off while an exchange runs.
    void setChangesAllowed(bool allowed);

    // "Other device…": a device path typed by hand (a pseudo-terminal, an
    // adapter the system does not list). An input dialog unless replaced
    // (the tests do); empty is Cancel.
    std::function<QString()> askDevice;

signals:
    void assigned(int option, const PortEntry &entry);
    void defaulted(int option);

private:
    void assignChosen();
    void assignTyped();
    void updateButtons();

    Lister m_lister;
    QList<PortEntry> m_entries;
    QComboBox *m_option = nullptr;
    QTableWidget *m_table = nullptr;
    QPushButton *m_assign = nullptr;
    QPushButton *m_default = nullptr;
    QPushButton *m_other = nullptr;
    QLabel *m_note = nullptr;
    bool m_allowed = true;
};
