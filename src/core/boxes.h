#pragma once

#include <QObject>
#include <QString>
#include <array>

// The text boxes of the main window whose contents the operations read and
// write. The window binds one line edit to each by object name; the
// command-line front end and the tests use them unseen.
enum class Box {
    // "Header Data": block number and the ten header fields
    Text2, Text3, Text4, Text5, Text6, Text13, Text7, Text8, Text9, Text10, Text11, Text12,
    // "Download Data": the five channel fields (never shown) and the download boxes
    Text18, Text19, Text20, Text21, Text22,
    numblocco, Text1, Text17,
    // "Setup marvoLEX": delay and clock
    Text16rt, Text13a, Text1a, Text2a, Text14a, Text3a, Text4a,
    Count
};

constexpr int boxCount = int(Box::Count);

// Object name of the box ("Text3", "numblocco").
QString boxName(Box box);
// Most characters the box holds; longer text put into it is cut.
int boxLimit(Box box);
// Text the box shows when the window opens.
QString boxInitial(Box box);

class Boxes : public QObject
{
    Q_OBJECT
public:
    explicit Boxes(QObject *parent = nullptr);

    QString text(Box box) const { return m_text[size_t(box)]; }
    // Puts text into the box, cut to the box's limit.
    void setText(Box box, const QString &text);


signals:
    void changed(Box box, const QString &text);

private:
    std::array<QString, boxCount> m_text;
};

// The number a text begins with, as the boxes are read: "05" gives 5, "7x" gives
// 7, a text without a leading number gives 0.
int leadingNumber(const QString &text);
// The same for a decimal number ("3.5" gives 3.5); blanks before it are skipped.
double leadingValue(const QString &text);
// n as two digits, "01" to "30".
QString twoDigits(int n);
