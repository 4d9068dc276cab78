#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// Everything the PC and the unit say to each other, and how long it is.
// Every command goes out followed by one carriage return (frame()); the
// wake-up byte is the only transmission without one. The operations build
// their commands here and nowhere else.
namespace protocol {

// The wake-up: "}" alone, answered "!" by a unit that takes one command.
inline constexpr char wakeByte = '}';
inline constexpr int wakeReplyBytes = 1;
QByteArray wakeUp();
bool isAwake(const QByteArray &answer);

// A command as it goes on the wire: the text and one carriage return.
QByteArray frame(const QByteArray &command);

// Block n (1..30) is memory page n-1, two upper-case hexadecimal digits:
// "00".."1D". Empty outside 1..30.
QByteArray page(int block);

// Memory read: "a" + PPNOO, answered with the line's 16 bytes as upper-case
// hexadecimal pairs with one separator after each (48 characters), then CR,
// LF: 50 bytes. `address` is the five digits PPNOO.
QByteArray memoryRead(const QByteArray &address);
inline constexpr int memoryReplyBytes = 50;
inline constexpr int memoryLineBytes = 16;
// The 16 bytes of a memory read reply: two hexadecimal digits at character
// positions 1, 4, .., 46 (counting from 1), either case. Nothing when the
// reply is shorter or a pair is not hexadecimal.
std::optional<QByteArray> parseMemoryReply(const QByteArray &reply);

// Header write: "C" + page + "000" + the header fields as the unit takes
// them (client 8, site 8, tubeNo 4, depth 4, step 1, guidesNo 1, north 4,
// readoutNo 2, date 6, time 6), built by the caller. No reply.
QByteArray headerWrite(int block, const QByteArray &fields);
// Ends a programming run. No reply.
QByteArray closing();

// Zero and gain: "D" + page + "000" + gain1, zero1, gain2, zero2 (7 each)
// and the point indicator (1), built by the caller. No reply.
QByteArray zeroGain(int block, const QByteArray &fields);

// Automatic-cycle delay: "b000F0" + the value as decimal text. No reply.
QByteArray cycleDelay(const QByteArray &value);

// Clock: "H" is answered YYMMDDhhmmss, CR, LF (14 bytes); "G" + YYMMDDhhmmss
// sets it, without a reply.
QByteArray clockRead();
inline constexpr int clockReplyBytes = 14;
QByteArray clockWrite(const QByteArray &yymmddhhmmss);

// The line: 9600 baud, and every byte with its start and stop bit is 10 bits.
inline constexpr int baud = 9600;
inline constexpr int bitsPerByte = 10;
// How long `bytes` take on the line, in milliseconds, rounded up.
int wireMs(int bytes);

// An answer as the messages quote it: printable ASCII as it is, anything else
// as \xNN.
QString quoted(const QByteArray &bytes);

} // namespace protocol
