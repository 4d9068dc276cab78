/*
 * A dialog that lists the serial ports given by an injected lister, one row each, and lets the
 * user pick an option "Com 1" to "Com 4" in a combo box. It emits assigned(option, entry) for the
 * selected row or for a device path typed by hand, and defaulted(option) for Default. m_entries
 * mirrors the table row for row, so a table row index is also an index into m_entries. m_allowed
 * gates both the buttons and the assign slots. The constructor builds every widget before calling
 * refresh, because refresh ends in updateButtons, which touches the buttons.
 */
#include "portchooser.h"
#include "screenfit.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

PortChooser::PortChooser(int option, Lister lister, QWidget *parent)
    : QDialog(parent), m_lister(std::move(lister))
{
    setObjectName(QStringLiteral("portChooser"));
    setWindowTitle(QStringLiteral("Serial ports"));
    // The dialog deletes itself when closed, so a pointer kept by its opener dangles after Close
    // or Escape.
    setAttribute(Qt::WA_DeleteOnClose);

    auto *l = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Option :"), this));
    m_option = new QComboBox(this);
    m_option->setObjectName(QStringLiteral("portOption"));
    // Each item's data holds the option number 1 to 4, which option() reads back; the item index
    // is that number minus one, which setOption relies on.
    for (int n = 1; n <= 4; ++n)
        m_option->addItem(QStringLiteral("Com %1").arg(n), n);
    top->addWidget(m_option);
    top->addStretch(1);
    l->addLayout(top);

    m_table = new QTableWidget(0, 6, this);
    m_table->setObjectName(QStringLiteral("portTable"));
    m_table->setHorizontalHeaderLabels({QStringLiteral("Device"), QStringLiteral("Description"),
                                        QStringLiteral("Manufacturer"), QStringLiteral("Serial number"),
                                        QStringLiteral("Vendor id"), QStringLiteral("Product id")});
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(true);
    l->addWidget(m_table, 1);

    auto *empty = new QLabel(QStringLiteral("No serial ports found."), this);
    empty->setObjectName(QStringLiteral("noPorts"));
    l->addWidget(empty);
    m_note = new QLabel(this);
    m_note->setObjectName(QStringLiteral("portNote"));
    m_note->setWordWrap(true);
    l->addWidget(m_note);

    auto *buttons = new QHBoxLayout;
    auto button = [&](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        // With autoDefault off, no button becomes the dialog's default on taking focus, so Enter
        // does not press Assign or Close by accident.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    m_assign = button("assignButton", QStringLiteral("Assign"));
    m_default = button("defaultButton", QStringLiteral("Default"));
    m_other = button("otherDeviceButton", QStringLiteral("Other device\u2026"));
    QPushButton *refreshButton = button("refreshButton", QStringLiteral("Refresh"));
    buttons->addStretch(1);
    QPushButton *close = button("closeButton", QStringLiteral("Close"));
    l->addLayout(buttons);

    connect(m_assign, &QPushButton::clicked, this, &PortChooser::assignChosen);
    // A double click has already made the clicked row current, so the same slot that Assign uses
    // serves here.
    connect(m_table, &QTableWidget::cellDoubleClicked, this, &PortChooser::assignChosen);
    // Default is not checked against m_allowed here; only the button's enabled state in
    // updateButtons keeps it from firing while changes are barred.
    connect(m_default, &QPushButton::clicked, this, [this] { emit defaulted(this->option()); });
    connect(refreshButton, &QPushButton::clicked, this, &PortChooser::refresh);
    connect(m_other, &QPushButton::clicked, this, &PortChooser::assignTyped);
    // askDevice is public so it can be replaced; a cancelled input dialog gives an empty text,
    // which assignTyped treats as nothing chosen.
    askDevice = [this] {
        return QInputDialog::getText(this, QStringLiteral("Other device"),
                                     QStringLiteral("Device for %1 (for example /dev/ttyUSB0 or COM5):")
                                         .arg(m_option->currentText()));
    };
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    connect(m_table, &QTableWidget::itemSelectionChanged, this, &PortChooser::updateButtons);

    // The option is set before refresh, and refresh comes last because updateButtons needs
    // m_assign, m_default and m_other to exist.
    setOption(option);
    resizeWithinScreen(this, QSize(640, 300));
    refresh();
}

void PortChooser::setOption(int option)
{
    // Out-of-range options are clamped, not refused: 0 selects "Com 1", and 7 becomes 4, which is
    // index 3 ("Com 4").
    m_option->setCurrentIndex(qBound(1, option, 4) - 1);
}

int PortChooser::option() const
{
    // Reads the item data rather than the index, so this returns 1 to 4.
    return m_option->currentData().toInt();
}

void PortChooser::refresh()
{
    // With no lister, the list is empty, the table has no rows, and "No serial ports found." is
    // shown.
    m_entries = m_lister ? m_lister() : QList<PortEntry>();
    // Dropping to zero rows first discards every item of the previous listing before the new rows
    // are filled.
    m_table->setRowCount(0);
    m_table->setRowCount(int(m_entries.size()));
    for (int r = 0; r < m_entries.size(); ++r) {
        const PortEntry &e = m_entries[r];
        const QString cells[] = {e.device, e.description, e.manufacturer, e.serialNumber,
                                 usbId(e.vendorId), usbId(e.productId)};
        for (int c = 0; c < 6; ++c)
            m_table->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
    m_table->resizeColumnsToContents();
    // Sizing the columns to their contents takes the stretch off the last
    // one: it is given back, so the table keeps its full width.
    m_table->horizontalHeader()->setStretchLastSection(false);
    m_table->horizontalHeader()->setStretchLastSection(true);
    // The first row is selected so that Assign works at once; the selection change also reaches
    // updateButtons.
    if (!m_entries.isEmpty())
        m_table->selectRow(0);
    // The empty-list label is found by its object name because no member keeps it.
    findChild<QLabel *>(QStringLiteral("noPorts"))->setVisible(m_entries.isEmpty());
    updateButtons();
}

void PortChooser::setChangesAllowed(bool allowed)
{
    m_allowed = allowed;
    updateButtons();
}

void PortChooser::assignChosen()
{
    const int row = m_table->currentRow();
    // The row is checked against m_entries as well as for -1, so a stale current row can never
    // index past the list.
    if (!m_allowed || row < 0 || row >= m_entries.size())
        return;
    emit assigned(option(), m_entries[row]);
}

void PortChooser::assignTyped()
{
    // A null askDevice makes "Other device…" do nothing.
    if (!m_allowed || !askDevice)
        return;
    const QString device = askDevice().trimmed();
    if (device.isEmpty())
        return;
#ifndef Q_OS_WIN
    // Elsewhere than on Windows a device is a file; a typing error is said
    // here rather than at the next "Attention: cannot open".
    if (!QFileInfo::exists(device)) {
        // The note stays until a later typed device is accepted, which clears it.
        m_note->setText(QStringLiteral("Attention: %1 does not exist").arg(QDir::toNativeSeparators(device)));
        return;
    }
#endif
    m_note->clear();
    // Only device is filled in; every other field keeps its default value.
    PortEntry typed;
    typed.device = device;
    emit assigned(option(), typed);
}

void PortChooser::updateButtons()
{
    // Assign needs a current row as well as permission; Default and Other device need only
    // permission.
    m_assign->setEnabled(m_allowed && m_table->currentRow() >= 0);
    m_default->setEnabled(m_allowed);
    m_other->setEnabled(m_allowed);
}
