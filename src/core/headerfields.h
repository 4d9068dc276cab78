#pragma once

#include "blockheader.h"
#include "core/editorstate.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>
#include <span>

// Every field of a block header in one place: where the editor holds it, how
// wide it is in the header record, how many bytes of its memory line the
// download exports, and how many characters the editor shows.
//
// The depth is the one field the editor holds in two: whole metres and the
// tenths digit. The editor's date and time hold six characters of their
// eight-character fields.
struct HeaderFieldInfo
{
    BlockHeader::Field field;
    const char *name;  // as the command line prints it ("client", "tubeNo")
    EditorField editorField;   // where the editor holds it (the depth: its whole metres)
    int recordWidth;   // bytes in the header record
    int wireWidth;     // bytes of its memory line the download exports
    int shownWidth;    // characters the editor shows
};

// field, name, editor field, record width, line bytes exported, shown
inline constexpr std::array<HeaderFieldInfo, BlockHeader::FieldCount> headerFieldTable{{
    {BlockHeader::client, "client", EditorField::client, 8, 8, 8},
    {BlockHeader::site, "site", EditorField::site, 8, 8, 8},
    {BlockHeader::tubeNo, "tubeNo", EditorField::tubeNo, 4, 4, 4},
    {BlockHeader::depth, "depth", EditorField::depthMetres, 4, 4, 4},
    {BlockHeader::step, "step", EditorField::step, 1, 1, 1},
    {BlockHeader::guidesNo, "guidesNo", EditorField::guidesNo, 1, 1, 1},
    {BlockHeader::north, "north", EditorField::north, 4, 4, 4},
    {BlockHeader::readoutNo, "readoutNo", EditorField::readoutNo, 2, 2, 2},
    {BlockHeader::date, "date", EditorField::date, 8, 8, 6},
    {BlockHeader::time, "time", EditorField::time, 8, 6, 6},
    {BlockHeader::point, "point", EditorField::point, 1, 1, 1},
    {BlockHeader::gain1, "gain1", EditorField::gain1, 7, 7, 7},
    {BlockHeader::gain2, "gain2", EditorField::gain2, 7, 7, 7},
    {BlockHeader::zero1, "zero1", EditorField::zero1, 7, 7, 7},
    {BlockHeader::zero2, "zero2", EditorField::zero2, 7, 7, 7},
}};

// The ten header fields (client .. time), in the order of their memory lines
// (offsets 00 to 90) and of the header write command, then the five channel
// fields (point, gains, zeros), which travel with the zero/gain command.
std::span<const HeaderFieldInfo, BlockHeader::headerFields> headerFields();
std::span<const HeaderFieldInfo, BlockHeader::FieldCount - BlockHeader::headerFields> channelFields();
const HeaderFieldInfo &fieldInfo(BlockHeader::Field f);

// The ten header fields' command-line names, in table order.
QStringList headerFieldNames();

// A field as the editor shows it: its text cut to the width shown (the date
// and time their first six characters).
QString shownText(const BlockHeader &header, const HeaderFieldInfo &info);
// The header as it is stored once the editor has shown it: every field cut
// to what the editor shows and padded with blanks again.
BlockHeader shownHeader(const BlockHeader &header);
