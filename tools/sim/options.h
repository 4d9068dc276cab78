// Command-line options of the unit simulator: what to serve, where, and
// which faults to put on the line.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

struct SimOptions {
    QString linkPath;    // --link: symlink to the pseudo-terminal
    QString memoryPath;  // --memory: memory image loaded and saved
    QString logPath;     // --log: byte log
    std::optional<QDateTime> clockStart;  // --clock; host local time when unset
    bool pace = false;   // --pace: 9600 baud both ways
    int tubeSeries = 0;          // --tube-series N: one tube's surveys in blocks 1..N
    double shearDepth = 12.5;    // --shear-depth METRES
    int biasShiftSurvey = -1;    // --bias-shift-survey K (-1: the third, when there is one)
    // --sensitivity-survey K=PERCENT, --rotation-survey K=DEGREES,
    // --depth-shift-survey K=MM: survey K (1-based) of the series has that
    // probe error; 0: none.
    int sensitivitySurvey = 0;
    double sensitivityPercent = 0;
    int rotationSurvey = 0;
    double rotationDegrees = 0;
    int depthShiftSurvey = 0;
    double depthShiftMm = 0;

    // Faults.
    bool silent = false;                    // --silent
    int wakeDelayMs = 0;                    // --wake-delay MS
    QMap<int, QByteArray> wakeReplyAt;      // --wake-reply-at N=TEXT
    QSet<int> wakeSilentAt;                 // --wake-silent-at N
    QMap<int, QByteArray> wakeReplyFor;     // --wake-reply-for ADDR=TEXT (key: byte address)
    QMap<int, int> cutReply;                // --cut-reply ADDR=K / H=K (key: byte address, or ClockReplyKey)
    int hangupAfter = -1;                   // --hangup-after N (-1: never)
    QMap<int, int> badHex;                  // --bad-hex ADDR[xN] (byte address -> N, -1: every time)

    static constexpr int ClockReplyKey = -1;
};

enum class ParseOutcome { Run, Help, Error };

// Parses the arguments (without the program name). On Error, *error says
// which argument is wrong and why.
ParseOutcome parseOptions(const QStringList &arguments, SimOptions *options, QString *error);

// The text printed by --help.
QString helpText();

// Parses a five-digit memory address "PPNOO" (page 00..1D, offset a multiple
// of 16) into a byte address; nullopt when it is not one.
std::optional<int> parseMemoryAddress(QByteArrayView text);

// Formats a byte address as the five digits the unit uses ("0A0F0").
QByteArray formatMemoryAddress(int byteAddress);
