#pragma once

#include "blockheader.h"
#include "core/boxes.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>
#include <span>

class Manager;

// Every field of a block header in one place: where the editor shows it, how
// wide it is in the header record, how many bytes of its memory line the
// download exports, and how many characters its box shows.
//
// The depth is the one field shown in two boxes: whole metres in Text6, the
// tenths digit in Text13. The date and time boxes show six characters of
// their eight-character fields.
struct HeaderFieldInfo
{
    BlockHeader::Field field;
    const char *name;  // as the command line prints it ("client", "tubeNo")
    Box box;           // the editor box (the depth's whole metres)
    int recordWidth;   // bytes in the header record
    int wireWidth;     // bytes of its memory line the download exports
    int shownWidth;    // characters the box(es) show
};

// field, name, box, record width, line bytes exported, shown
inline constexpr std::array<HeaderFieldInfo, BlockHeader::FieldCount> headerFieldTable{{
    {BlockHeader::client, "client", Box::Text3, 8, 8, 8},
    {BlockHeader::site, "site", Box::Text4, 8, 8, 8},
    {BlockHeader::tubeNo, "tubeNo", Box::Text5, 4, 4, 4},
    {BlockHeader::depth, "depth", Box::Text6, 4, 4, 4},
    {BlockHeader::step, "step", Box::Text7, 1, 1, 1},
    {BlockHeader::guidesNo, "guidesNo", Box::Text8, 1, 1, 1},
    {BlockHeader::north, "north", Box::Text9, 4, 4, 4},
    {BlockHeader::readoutNo, "readoutNo", Box::Text10, 2, 2, 2},
    {BlockHeader::date, "date", Box::Text11, 8, 8, 6},
    {BlockHeader::time, "time", Box::Text12, 8, 6, 6},
    {BlockHeader::point, "point", Box::Text22, 1, 1, 1},
    {BlockHeader::gain1, "gain1", Box::Text18, 7, 7, 7},
    {BlockHeader::gain2, "gain2", Box::Text19, 7, 7, 7},
    {BlockHeader::zero1, "zero1", Box::Text20, 7, 7, 7},
    {BlockHeader::zero2, "zero2", Box::Text21, 7, 7, 7},
}};

// The ten header fields (client .. time), in the order of their memory lines
// (offsets 00 to 90) and of the header write command, then the five channel
// fields (point, gains, zeros), which travel with the zero/gain command.
std::span<const HeaderFieldInfo, BlockHeader::headerFields> headerFields();
std::span<const HeaderFieldInfo, BlockHeader::FieldCount - BlockHeader::headerFields> channelFields();
const HeaderFieldInfo &fieldInfo(BlockHeader::Field f);

// The box text of one field as the editor holds it (the depth is Text6
// followed by Text13).
QString fieldBoxText(const Manager &m, const HeaderFieldInfo &info);
// A field's text into its box (the depth split over Text6 and Text13); the
// box cuts it to what it shows.
void setFieldBox(Manager &m, const HeaderFieldInfo &info, const QString &text);

// The ten header fields as the boxes show them, in table order.
QStringList headerFieldBoxTexts(const Manager &m);
// Their command-line names, in table order.
QStringList headerFieldNames();
