#pragma once

#include "download/survey.h"

#include <QList>
#include <QString>

// The check a survey gets before the operator leaves the site: what in it
// looks wrong, each finding naming the depth (and the value when there is
// one). Pure functions on a Survey; nothing here draws.

// Spikes: a reading is a spike when it departs from the median of its
// neighbours (up to two lines above and two below, at least one on each
// side) by more than spikeMadMultiple times their median absolute deviation
// from that median, and never by less than spikeFloor reading units. On a
// smooth profile the neighbours' deviation grows with the slope, so a steep
// stretch needs a bigger departure than a straight one; the floor keeps
// the small wobble of a flat stretch from counting.
inline constexpr double spikeMadMultiple = 5.0;
inline constexpr int spikeFloor = 100;

// The largest magnitude a reading word holds: a probe at the end of its scale.
inline constexpr int endOfScale = 32767;

struct QualityFlag
{
    enum Kind {
        NoReadings,  // the survey has no reading lines: an empty block, not a fault
        Missing,     // lines skipped in the download (a run of them)
        CutShort,    // depths the header asks for that the survey does not hold
        EndOfScale,  // a reading of magnitude 32767
        NotMoved,    // consecutive lines with every value alike
        Spike,       // a reading far from its neighbours
        Header,      // a header field that does not add up
        ChecksumShift, // read both ways: the checksum moved since the baseline (tubecheck.h)
        ReadingError,  // read both ways: a checksum far from the survey's others at a depth
    };

    Kind kind = NoReadings;
    double depth = 0;     // metres: where it is (the deepest of a run)
    double toDepth = 0;   // the shallowest depth of a run; == depth for one line
    int channel = -1;     // 0..7 for S1..S8, -1 when it is about the whole line
    int value = 0;        // the reading, when channel >= 0
    QString text;         // "spike at 37.5 m S1 (+12000)"

    // Every kind but NoReadings is a fault the operator should look at.
    bool isFault() const { return kind != NoReadings; }
    bool operator==(const QualityFlag &) const = default;
};

// The channels a survey carries: S1..S4 with two guides, S1..S8 with four.
int channelCount(const Survey &survey);
// "S1".."S8" for channel 0..7.
QString channelName(int channel);
// "37.5 m"
QString depthText(double depth);
// "+01234"-style text of a signed reading, without the leading zeros: "+1234".
QString valueText(int value);

// Every flag of the survey, deepest first within each kind, kinds in the
// order of the enum.
QList<QualityFlag> checkSurvey(const Survey &survey);

// The faults among the flags (NoReadings is not one).
int faultCount(const QList<QualityFlag> &flags);

// One line for the operator: "Block 02: 240 lines, 2 flags (spike at 37.5 m
// S1 (+12000); cut short: 30.0 m to 0.5 m not in the survey)". A survey not
// from a block is named by its export stem.
QString verdict(const Survey &survey, const QList<QualityFlag> &flags);
