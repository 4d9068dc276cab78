#pragma once

#include "core/blockheader.h"

#include <QObject>
#include <QString>
#include <array>

// What the operator edits in the main window, field by field: the block shown
// in the header editor and its ten header fields (the depth in whole metres
// and tenths), the five channel values carried from one operation to the
// next, the block to download, the delay and the six clock fields. Each holds
// text as the operator typed it or an operation put it there; the window binds
// one line edit to each, the command line and the tests use them unseen.
enum class EditorField {
    // the header editor: the block shown and its header fields
    block, client, site, tubeNo, depthMetres, depthTenths, step, guidesNo, north, readoutNo, date, time,
    // the channel values: gains, zeros and decimal point (never shown)
    gain1, gain2, zero1, zero2, point,
    // the block to download
    downloadBlock,
    // the unit's set-up: delay of the automatic cycle and its clock
    delay, clockDay, clockMonth, clockYear, clockHour, clockMinute, clockSecond,
    Count
};

constexpr int editorFieldCount = int(EditorField::Count);

// Most characters the field holds; longer text put into it is cut. The date
// and time of the header hold six characters of their eight-character fields.
int fieldLimit(EditorField field);
// Text the field holds when the program starts.
QString fieldInitial(EditorField field);

class EditorState : public QObject
{
    Q_OBJECT
public:
    explicit EditorState(QObject *parent = nullptr);

    // The header being edited, as last loaded from or saved to the header
    // file, and the block it belongs to: a save of the editor stores the
    // fields as record `currentBlock`, whatever the block field says.
    BlockHeader workingHeader;
    int currentBlock = 1;
    // The block "+" and "-" beside the block to download step from.
    int downloadBlock = 1;

    QString text(EditorField field) const { return m_text[size_t(field)]; }
    // Puts text into the field, cut to the field's limit; characters that the
    // header file and the unit cannot hold are left out.
    void setText(EditorField field, const QString &text);

signals:
    void changed(EditorField field, const QString &text);

private:
    std::array<QString, editorFieldCount> m_text;
};

// The number a text begins with, as the fields are read: "05" gives 5, "7x"
// gives 7, a text without a leading number gives 0.
int leadingNumber(const QString &text);
// The same for a decimal number ("3.5" gives 3.5); blanks before it are skipped.
double leadingValue(const QString &text);
// n as two digits, "01" to "30".
QString twoDigits(int n);
