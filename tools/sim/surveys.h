// The memory the simulator starts with when it has no image file: default
// headers everywhere, and three recorded surveys in blocks 2, 3 and 4.
#pragma once

class UnitMemory;

void fillStartSurveys(UnitMemory *memory);

// One tube surveyed `surveys` times (blocks 1..surveys, a week apart from
// 01/03/24 10:00): client "ACME SP ", site "NORTHDAM", tube "T12 ", 30 m in
// half-metre steps, two guides read both ways (S3, S4 the return pass). The
// tube bends as the start surveys do, with a shorter wave on each axis; at `shearDepth` a shear zone moves
// 60 reading units on A and 25 on B more with every survey; survey
// `biasShiftSurvey` (1-based, 0: none) has a probe bias shift of +40 on A
// and -25 on B in both passes, which the return pass cancels.
// Probe errors of single surveys of the series (1-based survey numbers, 0:
// none): readings `sensitivityPercent` % too large; the probe turned
// `rotationDegrees` clockwise seen from above (A' = A cos + B sin,
// B' = B cos - A sin); readings taken `depthShiftMm` deeper.
struct SeriesErrors
{
    int biasShiftSurvey = 0;
    int sensitivitySurvey = 0;
    double sensitivityPercent = 0;
    int rotationSurvey = 0;
    double rotationDegrees = 0;
    int depthShiftSurvey = 0;
    double depthShiftMm = 0;
};
void fillTubeSeries(UnitMemory *memory, int surveys, double shearDepth, const SeriesErrors &errors);
