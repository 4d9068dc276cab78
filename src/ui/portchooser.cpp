#include "portchooser.h"
#include "screenfit.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

PortChooser::PortChooser(int option, Lister lister, QWidget *parent)
    : QDialog(parent), m_lister(std::move(lister))
{
    setObjectName(QStringLiteral("portChooser"));
    setWindowTitle(QStringLiteral("Serial ports"));
    setAttribute(Qt::WA_DeleteOnClose);

    auto *l = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Option :"), this));
    m_option = new QComboBox(this);
    m_option->setObjectName(QStringLiteral("portOption"));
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

    auto *buttons = new QHBoxLayout;
    auto button = [&](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    m_assign = button("assignButton", QStringLiteral("Assign"));
    m_default = button("defaultButton", QStringLiteral("Default"));
    QPushButton *refreshButton = button("refreshButton", QStringLiteral("Refresh"));
    buttons->addStretch(1);
    QPushButton *close = button("closeButton", QStringLiteral("Close"));
    l->addLayout(buttons);

    connect(m_assign, &QPushButton::clicked, this, &PortChooser::assignChosen);
    connect(m_table, &QTableWidget::cellDoubleClicked, this, &PortChooser::assignChosen);
    connect(m_default, &QPushButton::clicked, this, [this] { emit defaulted(this->option()); });
    connect(refreshButton, &QPushButton::clicked, this, &PortChooser::refresh);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    connect(m_table, &QTableWidget::itemSelectionChanged, this, &PortChooser::updateButtons);

    setOption(option);
    resizeWithinScreen(this, QSize(640, 300));
    refresh();
}

void PortChooser::setOption(int option)
{
    m_option->setCurrentIndex(qBound(1, option, 4) - 1);
}

int PortChooser::option() const
{
    return m_option->currentData().toInt();
}

void PortChooser::refresh()
{
    m_entries = m_lister ? m_lister() : QList<PortEntry>();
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
    if (!m_entries.isEmpty())
        m_table->selectRow(0);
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
    if (!m_allowed || row < 0 || row >= m_entries.size())
        return;
    emit assigned(option(), m_entries[row]);
}

void PortChooser::updateButtons()
{
    m_assign->setEnabled(m_allowed && m_table->currentRow() >= 0);
    m_default->setEnabled(m_allowed);
}
