#include "surveys.h"

#include "unitmemory.h"

#include <QByteArray>
#include <QDate>

#include <cmath>
#include <numbers>

namespace {

struct Survey {
    int block;
    QByteArray header;  // the 44 characters of a header write
    double depth;       // metres, as the header's depth field says
    double step;        // 0.5 or 1
    bool fourGuides;
    double phase;       // makes each survey's profile its own
};

// A tube bends smoothly: the tilt along each axis is a sum of slow waves
// plus a drift, in probe units.
double tiltA(double depth, double phase)
{
    return 2600.0 * std::sin(depth / 23.0 + phase) + 900.0 * std::sin(depth / 6.1 + 2.0 * phase)
        + 12.0 * depth - 800.0;
}

double tiltB(double depth, double phase)
{
    return -1800.0 * std::cos(depth / 17.0 + phase) + 500.0 * std::sin(depth / 4.3 - phase)
        + 300.0;
}

// One reading line: the two channels in the 0 and 180 degree passes (and,
// with four guides, the 90 and 270 degree passes). Opposite passes read the
// tilt with opposite signs, offset by the probe's small bias.
std::array<int, 8> readingLine(double depth, const Survey &survey)
{
    const int a = int(std::lround(tiltA(depth, survey.phase)));
    const int b = int(std::lround(tiltB(depth, survey.phase)));
    const int biasA = 14, biasB = -9;
    std::array<int, 8> words{a + biasA, b + biasB, -a + biasA, -b + biasB, 0, 0, 0, 0};
    if (survey.fourGuides) {
        words[4] = b + biasA;
        words[5] = -a + biasB;
        words[6] = -b + biasA;
        words[7] = a + biasB;
    }
    return words;
}

// The tube series' casing: the bend above and a shorter wave on each axis,
// so the casing is far from vertical and its deviation, its gradient and
// the other axis do not follow one another: a probe's sensitivity,
// rotation and depth errors each show in their own way.
double casingA(double depth)
{
    return tiltA(depth, 0) + 700.0 * std::sin(depth / 1.7);
}

double casingB(double depth)
{
    return tiltB(depth, 0) + 500.0 * std::cos(depth / 2.3);
}

void recordSurvey(UnitMemory *memory, const Survey &survey)
{
    const int page = survey.block - 1;
    memory->writeHeader(page, survey.header);
    // The unit stores one line per depth from the deepest up, as long as the
    // program would keep reading, and at most 240 lines.
    double depth = survey.depth;
    for (int index = 0; index < UnitMemory::ReadingLines; ++index) {
        const bool more = survey.step == 0.5 ? depth >= 0.5 : depth > 0;
        if (!more)
            break;
        memory->setReadings(page, index, readingLine(depth, survey));
        depth -= survey.step;
    }
}

} // namespace

void fillTubeSeries(UnitMemory *memory, int surveys, double shearDepth, const SeriesErrors &errors)
{
    for (int block = 1; block <= UnitMemory::Blocks; ++block) {
        memory->writeHeader(block - 1, defaultHeaderFields(block));
        memory->writeChannels(block - 1, defaultChannelFields());
    }
    const QDate first(2024, 3, 1);
    for (int n = 0; n < surveys && n < UnitMemory::Blocks; ++n) {
        const int page = n;
        const QByteArray date = first.addDays(7 * n).toString(QStringLiteral("ddMMyy")).toLatin1();
        memory->writeHeader(page, "ACME SP " "NORTHDAM" "T12 " "0300" "0" "2" "+045" "01" + date + "100000");
        const bool shifted = n + 1 == errors.biasShiftSurvey;
        const double gain = n + 1 == errors.sensitivitySurvey ? 1 + errors.sensitivityPercent / 100 : 1;
        const double turn = n + 1 == errors.rotationSurvey ? errors.rotationDegrees * std::numbers::pi / 180 : 0;
        const double deeper = n + 1 == errors.depthShiftSurvey ? errors.depthShiftMm / 1000 : 0;
        const int biasA = 14 + (shifted ? 40 : 0), biasB = -9 + (shifted ? -25 : 0);
        double depth = 30.0;
        for (int index = 0; index < 60; ++index, depth -= 0.5) {
            // The casing's own curve, as this survey's probe reads it.
            const double trueA = casingA(depth + deeper), trueB = casingB(depth + deeper);
            const double turnedA = trueA * std::cos(turn) + trueB * std::sin(turn);
            const double turnedB = trueB * std::cos(turn) - trueA * std::sin(turn);
            int a = int(std::lround(gain * turnedA));
            int b = int(std::lround(gain * turnedB));
            if (std::abs(depth - shearDepth) < 0.01) {
                a += 60 * n;
                b += 25 * n;
            }
            memory->setReadings(page, index, {a + biasA, b + biasB, -a + biasA, -b + biasB, 0, 0, 0, 0});
        }
    }
}

void fillStartSurveys(UnitMemory *memory)
{
    for (int block = 1; block <= UnitMemory::Blocks; ++block) {
        memory->writeHeader(block - 1, defaultHeaderFields(block));
        memory->writeChannels(block - 1, defaultChannelFields());
    }
    const Survey surveys[] = {
        // client   site       tube  depth  step guides north readout date  time
        {2, "ACME SP " "NORTHDAM" "I-07" "1500" "0" "4" "+045" "01" "130524" "104507", 150.0, 0.5, true, 0.0},
        {3, "GEO LAB " "PIER 12 " "T 12" "0505" "1" "4" "-090" "02" "140524" "091500", 50.5, 1.0, true, 1.3},
        {4, "ACME SP " "SLOPE  B" "B-3 " "0505" "0" "2" "+270" "03" "150524" "163020", 50.5, 0.5, false, 2.6},
    };
    for (const Survey &survey : surveys)
        recordSurvey(memory, survey);
}
