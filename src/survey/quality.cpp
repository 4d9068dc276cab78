/*
 * Runs a set of separate checks over one Survey and gathers their findings into one list of
 * QualityFlag values. checkSurvey calls each check in turn, and each one appends to the same list.
 * The list is then stable-sorted by kind, so within a kind the order a check produced is kept.
 * checkMissing, checkCutShort and checkNotMoved find runs the same way: i finds where a run
 * starts, j extends it, and i then jumps past it. verdict turns the flags into the operator's
 * one-line summary, using the text helpers that format depths, channels and values.
 */
#include "quality.h"

#include <QDate>
#include <QSet>
#include <QTime>

#include <algorithm>
#include <cmath>

namespace {

using F = BlockHeader::Field;

// Depths compared in tenths of a metre, so 37.5 read back from text is 37.5.
int tenths(double depth) { return int(std::lround(depth * 10)); }

// Takes the list by value, so sorting it leaves the caller's copy alone. An odd count returns the
// middle value, and an even count returns the mean of the two middle values: {1, 5, 3} gives 3,
// and {1, 2, 3, 10} gives 2.5. An empty list would index before the start; checkSpikes only calls
// it with three or more values.
double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    const qsizetype n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// One line reads "missing at 12.0 m". A run of three reads "missing from 12.0 m to 11.0 m (3
// lines)", with from and to in the order the caller gives them.
QString runText(const QString &what, double from, double to, int count)
{
    if (count == 1)
        return QStringLiteral("%1 at %2").arg(what, depthText(from));
    return QStringLiteral("%1 from %2 to %3 (%4 lines)")
        .arg(what, depthText(from), depthText(to))
        .arg(count);
}

// Leaves channel at -1 and value at 0, which marks a flag about whole lines rather than one
// reading.
QualityFlag lineFlag(QualityFlag::Kind kind, double from, double to, const QString &text)
{
    QualityFlag f;
    f.kind = kind;
    f.depth = from;
    f.toDepth = to;
    f.text = text;
    return f;
}

// Makes a flag for a single reading, so depth and toDepth are the same. The value it records is
// the signed reading on that channel.
QualityFlag valueFlag(QualityFlag::Kind kind, const SurveyLine &line, int channel, const QString &what)
{
    QualityFlag f;
    f.kind = kind;
    f.depth = f.toDepth = line.depth;
    f.channel = channel;
    f.value = line.reading(channel).value();
    f.text = QStringLiteral("%1 at %2 %3 (%4)")
                 .arg(what, depthText(line.depth), channelName(channel), valueText(f.value));
    return f;
}

// Lines skipped in the download, one flag per run of consecutive lines.
void checkMissing(const Survey &s, QList<QualityFlag> &flags)
{
    for (qsizetype i = 0; i < s.lines.size();) {
        if (!s.lines[i].missing()) {
            ++i;
            continue;
        }
        qsizetype j = i;
        while (j + 1 < s.lines.size() && s.lines[j + 1].missing())
            ++j;
        const int count = int(j - i + 1);
        flags << lineFlag(QualityFlag::Missing, s.lines[i].depth, s.lines[j].depth,
                          runText(QStringLiteral("missing"), s.lines[i].depth, s.lines[j].depth, count));
        i = j + 1;
    }
}

// The depths the header asks for that the survey does not hold at all:
// beyond the block's 240 lines, or not there after an import. A run that
// reaches the shallowest depth is the survey cut short; any other is missing.
void checkCutShort(const Survey &s, QList<QualityFlag> &flags)
{
    // The list of needed depths runs from the header's depth downward, so needed[0] is the deepest
    // and the last entry is the shallowest. The 100000 cap bounds how long the list can grow.
    const bool half = s.halfMetreSteps();
    QList<double> needed;
    for (double d = s.depth(); depthLeft(d, half) && needed.size() < 100000; d -= depthStep(half))
        needed << d;
    // Every line is counted as held, missing or not. A line that is present but missing is left to
    // checkMissing, so the same depth is never flagged by both checks.
    QSet<int> held;
    for (const SurveyLine &l : s.lines)
        held.insert(tenths(l.depth));

    for (qsizetype i = 0; i < needed.size();) {
        if (held.contains(tenths(needed[i]))) {
            ++i;
            continue;
        }
        qsizetype j = i;
        while (j + 1 < needed.size() && !held.contains(tenths(needed[j + 1])))
            ++j;
        const double from = needed[i], to = needed[j];
        // A gap that runs through to the last (shallowest) needed depth is the survey ending
        // early. A gap with held depths on both sides is counted as missing.
        if (j == needed.size() - 1) {
            flags << lineFlag(QualityFlag::CutShort, from, to,
                              from == to ? QStringLiteral("cut short: %1 not in the survey").arg(depthText(to))
                                         : QStringLiteral("cut short: %1 to %2 not in the survey")
                                               .arg(depthText(from), depthText(to)));
        } else {
            flags << lineFlag(QualityFlag::Missing, from, to,
                              runText(QStringLiteral("not in the survey"), from, to, int(j - i + 1)));
        }
        i = j + 1;
    }
}

// Missing lines are skipped. Each reading at full scale gets its own flag, so one line can give up
// to one flag per channel.
void checkEndOfScale(const Survey &s, int channels, QList<QualityFlag> &flags)
{
    for (const SurveyLine &l : s.lines) {
        if (l.missing())
            continue;
        for (int c = 0; c < channels; ++c)
            if (l.reading(c).magnitude() == endOfScale)
                flags << valueFlag(QualityFlag::EndOfScale, l, c, QStringLiteral("end of scale"));
    }
}

// Compares the raw reading words channel by channel. A missing line never matches, so a gap in the
// lines breaks a run.
bool alike(const SurveyLine &a, const SurveyLine &b, int channels)
{
    if (a.missing() || b.missing())
        return false;
    for (int c = 0; c < channels; ++c)
        if (a.reading(c).word != b.reading(c).word)
            return false;
    return true;
}

// A probe that did not move: consecutive lines with every value alike.
void checkNotMoved(const Survey &s, int channels, QList<QualityFlag> &flags)
{
    for (qsizetype i = 0; i + 1 < s.lines.size();) {
        qsizetype j = i;
        while (j + 1 < s.lines.size() && alike(s.lines[j], s.lines[j + 1], channels))
            ++j;
        if (j > i) {
            flags << lineFlag(QualityFlag::NotMoved, s.lines[i].depth, s.lines[j].depth,
                              QStringLiteral("probe did not move from %1 to %2 (%3 lines alike)")
                                  .arg(depthText(s.lines[i].depth), depthText(s.lines[j].depth))
                                  .arg(j - i + 1));
        }
        i = j + 1;
    }
}

// The neighbours are taken from present lines only. The pointers point into s.lines, which is
// const here, so they stay valid for the whole check.
void checkSpikes(const Survey &s, int channels, QList<QualityFlag> &flags)
{
    QList<QualityFlag> spikes;
    QList<const SurveyLine *> present;
    for (const SurveyLine &l : s.lines)
        if (!l.missing())
            present << &l;
    for (int c = 0; c < channels; ++c) {
        for (qsizetype p = 0; p < present.size(); ++p) {
            const SurveyLine &line = *present[p];
            QList<double> around;
            int above = 0, below = 0;
            // The window covers up to two present lines on each side by position in the list.
            // apart then measures the real gap in steps, so a line beyond missing lines is dropped
            // if it lies more than two steps away. A negative apart means the neighbour is deeper,
            // and it counts as below.
            for (qsizetype q = std::max<qsizetype>(0, p - 2); q < std::min(present.size(), p + 3); ++q) {
                // Lines apart, by depth: an imported survey need not number its lines.
                const int apart = int(std::lround((line.depth - present[q]->depth) / s.step()));
                if (q == p || std::abs(apart) > 2)
                    continue;
                around << present[q]->reading(c).value();
                (apart < 0 ? below : above) += 1;
            }
            // The line's own value is never in around. A reading with no neighbour on one side,
            // such as the first or last line, or with fewer than three neighbours, is not judged.
            if (above == 0 || below == 0 || around.size() < 3)
                continue;
            const double m = median(around);
            QList<double> deviations;
            for (double v : around)
                deviations << std::abs(v - m);
            // Worked example: neighbours {100, 110, 120, 130} give a median of 115 and deviations
            // {15, 5, 5, 15} with a median of 10. Five times 10 is 50, so the floor of 100 wins. A
            // reading of 400 is 285 away from the median and is flagged.
            const double threshold = std::max(spikeMadMultiple * median(deviations), double(spikeFloor));
            if (std::abs(line.reading(c).value() - m) > threshold)
                spikes << valueFlag(QualityFlag::Spike, line, c, QStringLiteral("spike"));
        }
    }
    // Deepest first, channels in order at one depth.
    std::stable_sort(spikes.begin(), spikes.end(),
                     [](const QualityFlag &a, const QualityFlag &b) { return a.depth > b.depth; });
    // Spikes are gathered channel by channel. The stable sort by depth beforehand keeps the
    // channels in order at any one depth.
    flags << spikes;
}

// The table is indexed directly by the field's value, so its order must follow the values of
// BlockHeader::Field.
QString fieldName(F f)
{
    static const char *names[] = {"client", "site", "tube", "depth", "step",
                                  "guides", "north", "readout", "date", "time"};
    return QString::fromLatin1(names[f]);
}

// An empty text does not count as digits.
bool allDigits(const QByteArray &t)
{
    return !t.isEmpty() && std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Six digits, two at a time.
bool threeNumbers(const QByteArray &t, int *a, int *b, int *c)
{
    // Only the first six bytes are read, and anything after them is ignored. "130524" gives 13, 05
    // and 24, while a shorter text gives false and leaves the outputs untouched.
    const QByteArray six = t.left(6);
    if (six.size() != 6 || !allDigits(six))
        return false;
    *a = six.left(2).toInt();
    *b = six.mid(2, 2).toInt();
    *c = six.mid(4, 2).toInt();
    return true;
}

// Header fields that do not add up. The depth beyond the block's 240 lines
// is the survey cut short, said once there. An empty block keeps the
// default header's "DDMMYY" and "hhmmss": its date and time are not checked.
void checkHeader(const Survey &s, QList<QualityFlag> &flags)
{
    // Header flags carry depth 0 because they are not about any line.
    auto flag = [&](const QString &text) { flags << lineFlag(QualityFlag::Header, 0, 0, text); };
    for (int i = 0; i < BlockHeader::headerFields; ++i) {
        if (s.header.value(F(i)).isEmpty())
            flag(QStringLiteral("header: %1 not read").arg(fieldName(F(i))));
    }
    const QByteArray depth = s.header.value(F::depth);
    // A depth that was read must be exactly four digits. A missing depth has already been reported
    // as "not read".
    if (!depth.isEmpty() && (depth.size() != 4 || !allDigits(depth)))
        flag(QStringLiteral("header: depth \"%1\" is not a depth").arg(QString::fromLatin1(depth)));
    if (s.lines.isEmpty())
        return;
    const QByteArray date = s.header.value(F::date);
    int d, m, y;
    // Read as day, month, two-digit year after 2000. "290224" is a real date (a leap year), while
    // "310224" fails because 31 February is not valid. The text is trimmed only for display.
    if (!date.isEmpty() && !(threeNumbers(date, &d, &m, &y) && QDate(2000 + y, m, d).isValid()))
        flag(QStringLiteral("header: date \"%1\" is not a real date").arg(QString::fromLatin1(date.trimmed())));
    const QByteArray time = s.header.value(F::time);
    int h, min, sec;
    if (!time.isEmpty() && !(threeNumbers(time, &h, &min, &sec) && QTime(h, min, sec).isValid()))
        flag(QStringLiteral("header: time \"%1\" is not a real time").arg(QString::fromLatin1(time.trimmed())));
}

} // namespace

int channelCount(const Survey &survey) { return survey.fourGuides() ? 8 : 4; }

QString channelName(int channel) { return QStringLiteral("S%1").arg(channel + 1); }

QString depthText(double depth) { return QStringLiteral("%1 m").arg(depth, 0, 'f', 1); }

// Zero gets "+". -1234 gives "-1234".
QString valueText(int value) { return (value < 0 ? QStringLiteral("-") : QStringLiteral("+")) + QString::number(std::abs(value)); }

QList<QualityFlag> checkSurvey(const Survey &survey)
{
    QList<QualityFlag> flags;
    const int channels = channelCount(survey);
    // An empty survey still goes through every check. It has no held depths, so checkCutShort may
    // also flag the header's whole range as cut short.
    if (survey.lines.isEmpty())
        flags << lineFlag(QualityFlag::NoReadings, 0, 0, QStringLiteral("no readings"));
    checkMissing(survey, flags);
    checkCutShort(survey, flags);
    checkEndOfScale(survey, channels, flags);
    checkNotMoved(survey, channels, flags);
    checkSpikes(survey, channels, flags);
    checkHeader(survey, flags);
    // Sorting only by kind, and stably, keeps each check's own order inside its kind. This
    // includes the deepest-first order that checkSpikes sets up.
    std::stable_sort(flags.begin(), flags.end(),
                     [](const QualityFlag &a, const QualityFlag &b) { return a.kind < b.kind; });
    return flags;
}

int faultCount(const QList<QualityFlag> &flags)
{
    return int(std::count_if(flags.begin(), flags.end(), [](const QualityFlag &f) { return f.isFault(); }));
}

QString verdict(const Survey &survey, const QList<QualityFlag> &flags)
{
    // A numbered block is shown as "Block 02". Otherwise the stem is used with its trailing dashes
    // removed, and "Survey" is the fallback when nothing is left.
    QString name = survey.block > 0 ? QStringLiteral("Block %1").arg(survey.block, 2, 10, QLatin1Char('0'))
                                    : survey.stem();
    while (name.endsWith(u'-'))
        name.chop(1);
    if (name.isEmpty())
        name = QStringLiteral("Survey");

    QStringList faults;
    for (const QualityFlag &f : flags)
        if (f.isFault())
            faults << f.text;
    QString line = survey.lines.isEmpty()
        ? QStringLiteral("%1: no readings").arg(name)
        : QStringLiteral("%1: %2 lines").arg(name).arg(survey.linesRead());
    // A survey with no readings and no faults shows just "...: no readings". The ", no flags"
    // ending is added only when there are lines.
    if (faults.isEmpty())
        return survey.lines.isEmpty() ? line : line + QStringLiteral(", no flags");
    // With six faults the text lists the first four and adds "; and 2 more", while the count still
    // says "6 flags".
    constexpr int listed = 4;
    QString list = faults.mid(0, listed).join(QStringLiteral("; "));
    if (faults.size() > listed)
        list += QStringLiteral("; and %1 more").arg(faults.size() - listed);
    return QStringLiteral("%1, %2 flag%3 (%4)")
        .arg(line)
        .arg(faults.size())
        .arg(faults.size() == 1 ? QString() : QStringLiteral("s"), list);
}
