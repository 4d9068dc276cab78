#pragma once

#include "core/blockheader.h"
#include "core/outcome.h"

#include <QByteArray>
#include <QList>

#include <array>
#include <functional>

class Unit;

// " Read Block" and " Read All Blocks": block headers read back from the unit.

// The ten header fields of one block as the unit holds them, each as many
// bytes of its memory line as the header record holds (date and time all
// eight); an empty field is a line that was skipped.
struct UnitHeader
{
    std::array<QByteArray, BlockHeader::headerFields> fields;
    int skipped = 0;

    // The header as the header file stores it once the editor has shown it:
    // these fields, and the channel values of `channels`, each cut to what
    // the editor shows.
    BlockHeader shown(const BlockHeader &channels) const;
};

struct HeaderRead
{
    Outcome outcome = Outcome::Done;
    UnitHeader header; // when Done or Incomplete (fields missing)
};

// Block `block` (1 to 30) read back; a block without a page gets the
// message and nothing is sent.
HeaderRead readBlockHeader(Unit &unit, int block);

// What a Read All does with each block on the way.
struct ReadAllSteps
{
    // Block n is about to be read.
    std::function<void(int block)> reading;
    // Block n was read; false stops the run there (Incomplete, the session
    // ended): its header could not be kept.
    std::function<bool(int block, const UnitHeader &header)> keep;
};

struct HeadersRead
{
    Outcome outcome = Outcome::Done;
    QList<UnitHeader> headers; // block 1 first, as far as the run got
};

// The 30 blocks' headers, each block after its own Begin on the port option
// chosen when the run started, whatever is chosen during its waits.
HeadersRead readAllHeaders(Unit &unit, const ReadAllSteps &steps = {});
