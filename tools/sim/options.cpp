/*
 * Turns the simulator's command line into SimOptions and provides the help text and the helpers
 * for PPNOO memory addresses. parseOptions walks the arguments once: "--name=value" is split at
 * its '=', --pace and --silent are plain switches, and every other option is looked up in a map of
 * handlers. Each handler checks its value and writes it into a local SimOptions, returning an
 * error text or an empty string. The caller's options are only written when the whole line parses
 * and no help was asked for. parseMemoryAddress and formatMemoryAddress convert between the five
 * hex digits and a byte address.
 */
#include "options.h"

#include "unitclock.h"
#include "unitmemory.h"

#include <cmath>
#include <functional>

namespace {

// ASCII hex digits of either case; parseMemoryAddress checks every character with it before
// converting.
bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// toInt refuses empty text, non-digits and values that do not fit an int; anything below `minimum`
// is refused too. ("0", 1) gives nothing, ("7", 0) gives 7.
std::optional<int> parseCount(const QString &text, int minimum)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < minimum)
        return std::nullopt;
    return value;
}

// Splits "KEY=VALUE"; both parts must be non-empty.
bool splitPair(const QString &text, QString *key, QString *value);

// K=VALUE: a survey number from 1 to 30 and a number from `low` to `high`.
QString surveyError(const QString &v, const QString &unit, double low, double high, int *survey, double *value)
{
    // On success the outputs are set and the text is empty; on failure they are left untouched.
    // With DEGREES from -45 to 45, "4=-12.5" gives survey 4 and -12.5. The survey is checked
    // against UnitMemory::Blocks, and isfinite refuses "inf" and "nan".
    QString key, text;
    const auto n = splitPair(v, &key, &text) ? parseCount(key, 1) : std::nullopt;
    bool ok = false;
    const double x = text.toDouble(&ok);
    if (!n || *n > UnitMemory::Blocks || !ok || !std::isfinite(x) || x < low || x > high)
        return QStringLiteral("'%1' is not K=%2: a survey from 1 to 30 and %2 from %3 to %4")
            .arg(v, unit)
            .arg(low)
            .arg(high);
    *survey = *n;
    *value = x;
    return QString();
}

bool splitPair(const QString &text, QString *key, QString *value)
{
    // eq <= 0 refuses a missing '=' or an empty key, and eq == size-1 refuses an empty value. "=5"
    // and "5=" fail; "5==x" gives key "5" and value "=x".
    const qsizetype eq = text.indexOf(u'=');
    if (eq <= 0 || eq == text.size() - 1)
        return false;
    *key = text.left(eq);
    *value = text.mid(eq + 1);
    return true;
}

} // namespace

// Exactly five hex digits are required, so "A10" is refused rather than padded. The value, read in
// base 16 ("0A1B0" is 41392), must be a multiple of UnitMemory::LineSize and below
// UnitMemory::Size.
std::optional<int> parseMemoryAddress(QByteArrayView text)
{
    if (text.size() != 5)
        return std::nullopt;
    for (char c : text)
        if (!isHexDigit(c))
            return std::nullopt;
    bool ok = false;
    const int value = QByteArray(text.data(), text.size()).toInt(&ok, 16);
    if (!ok || value % UnitMemory::LineSize != 0 || value >= UnitMemory::Size)
        return std::nullopt;
    return value;
}

QByteArray formatMemoryAddress(int byteAddress)
{
    // The inverse of parseMemoryAddress: 41392 gives "a1b0", then "A1B0", padded to "0A1B0". A
    // value needing more than five digits is not cut short.
    return QByteArray::number(byteAddress, 16).toUpper().rightJustified(5, '0');
}

ParseOutcome parseOptions(const QStringList &arguments, SimOptions *options, QString *error)
{
    // Every handler writes into this copy, so a failed parse leaves the caller's options
    // unchanged.
    SimOptions result;
    using Handler = std::function<QString(const QString &)>; // returns an error text, empty when fine

    // Wraps parseMemoryAddress with the error text shared by --wake-reply-for, --cut-reply and
    // --bad-hex.
    const auto address = [](const QString &text, int *out) -> QString {
        const auto parsed = parseMemoryAddress(text.toLatin1());
        if (!parsed)
            return QStringLiteral("'%1' is not a memory address (five hex digits PPNOO, page 00..1D, offset a multiple of 10)").arg(text);
        *out = *parsed;
        return {};
    };

    // The options that take a value; each maps to a handler that returns an error text, or an
    // empty one when the value is accepted.
    const QMap<QString, Handler> withValue = {
        {QStringLiteral("--link"), [&](const QString &v) { result.linkPath = v; return QString(); }},
        {QStringLiteral("--memory"), [&](const QString &v) { result.memoryPath = v; return QString(); }},
        {QStringLiteral("--log"), [&](const QString &v) { result.logPath = v; return QString(); }},
        {QStringLiteral("--clock"), [&](const QString &v) {
             // UnitClock::parse gives no value for text it refuses, which is the error case here.
             result.clockStart = UnitClock::parse(v.toLatin1());
             return result.clockStart ? QString()
                                      : QStringLiteral("'%1' is not a clock value YYMMDDhhmmss").arg(v);
         }},
        {QStringLiteral("--tube-series"), [&](const QString &v) {
             const auto n = parseCount(v, 1);
             if (!n || *n > UnitMemory::Blocks)
                 return QStringLiteral("'%1' is not a number of surveys from 1 to 30").arg(v);
             result.tubeSeries = *n;
             return QString();
         }},
        {QStringLiteral("--shear-depth"), [&](const QString &v) {
             bool ok = false;
             const double d = v.toDouble(&ok);
             // The depth must be a whole number of half metres, to within 1e-9: 12.5 doubles to 25
             // and passes, 12.3 doubles to 24.6 and is refused.
             if (!ok || d < 0.5 || d > 30 || std::abs(d * 2 - std::round(d * 2)) > 1e-9)
                 return QStringLiteral("'%1' is not a depth from 0.5 to 30.0 m in half metres").arg(v);
             result.shearDepth = d;
             return QString();
         }},
        {QStringLiteral("--bias-shift-survey"), [&](const QString &v) {
             // Unlike the other survey numbers, 0 is accepted here; main uses any value from 0 up
             // as it stands instead of its default.
             const auto n = parseCount(v, 0);
             if (!n || *n > UnitMemory::Blocks)
                 return QStringLiteral("'%1' is not a survey number from 0 (none) to 30").arg(v);
             result.biasShiftSurvey = *n;
             return QString();
         }},
        {QStringLiteral("--sensitivity-survey"), [&](const QString &v) {
             // Sensitivity takes a survey number and a percentage from -20 to 20.
             return surveyError(v, QStringLiteral("PERCENT"), -20, 20, &result.sensitivitySurvey,
                                &result.sensitivityPercent);
         }},
        {QStringLiteral("--rotation-survey"), [&](const QString &v) {
             // Rotation takes degrees from -45 to 45; depth shift below takes millimetres from
             // -500 to 500.
             return surveyError(v, QStringLiteral("DEGREES"), -45, 45, &result.rotationSurvey, &result.rotationDegrees);
         }},
        {QStringLiteral("--depth-shift-survey"), [&](const QString &v) {
             return surveyError(v, QStringLiteral("MM"), -500, 500, &result.depthShiftSurvey, &result.depthShiftMm);
         }},
        {QStringLiteral("--wake-delay"), [&](const QString &v) {
             // Any whole number of milliseconds from 0 up is accepted; 0 is accepted too.
             const auto ms = parseCount(v, 0);
             if (!ms)
                 return QStringLiteral("'%1' is not a number of milliseconds").arg(v);
             result.wakeDelayMs = *ms;
             return QString();
         }},
        {QStringLiteral("--wake-reply-at"), [&](const QString &v) {
             QString key, text;
             // N must be at least 1 and TEXT non-empty; the text is stored as Latin-1 bytes.
             const auto n = splitPair(v, &key, &text) ? parseCount(key, 1) : std::nullopt;
             if (!n)
                 return QStringLiteral("'%1' is not N=TEXT with N >= 1 and a non-empty TEXT").arg(v);
             result.wakeReplyAt.insert(*n, text.toLatin1());
             return QString();
         }},
        {QStringLiteral("--wake-silent-at"), [&](const QString &v) {
             const auto n = parseCount(v, 1);
             if (!n)
                 return QStringLiteral("'%1' is not a wake-up number N >= 1").arg(v);
             // Each --wake-silent-at adds one wake-up number to the set.
             result.wakeSilentAt.insert(*n);
             return QString();
         }},
        {QStringLiteral("--wake-reply-for"), [&](const QString &v) {
             QString key, text;
             if (!splitPair(v, &key, &text))
                 return QStringLiteral("'%1' is not ADDR=TEXT with a non-empty TEXT").arg(v);
             int byteAddress = 0;
             if (QString problem = address(key, &byteAddress); !problem.isEmpty())
                 return problem;
             // An address on the first line of a block is refused, because no read comes before it
             // to guard.
             if (byteAddress % UnitMemory::BlockSize == 0)
                 return QStringLiteral("'%1' is the first line of a block: no read comes before it, use --wake-reply-at").arg(key);
             result.wakeReplyFor.insert(byteAddress, text.toLatin1());
             return QString();
         }},
        {QStringLiteral("--cut-reply"), [&](const QString &v) {
             QString key, count;
             // The count K must be 0 or more. The key "H" is tested before the address is parsed,
             // since "H" is not five hex digits, and it is stored under SimOptions::ClockReplyKey.
             const auto k = splitPair(v, &key, &count) ? parseCount(count, 0) : std::nullopt;
             if (!k)
                 return QStringLiteral("'%1' is not ADDR=K or H=K with a byte count K >= 0").arg(v);
             if (key == u"H") {
                 result.cutReply.insert(SimOptions::ClockReplyKey, *k);
                 return QString();
             }
             int byteAddress = 0;
             if (QString problem = address(key, &byteAddress); !problem.isEmpty())
                 return problem;
             result.cutReply.insert(byteAddress, *k);
             return QString();
         }},
        {QStringLiteral("--hangup-after"), [&](const QString &v) {
             const auto n = parseCount(v, 1);
             if (!n)
                 return QStringLiteral("'%1' is not a number of commands N >= 1").arg(v);
             result.hangupAfter = *n;
             return QString();
         }},
        {QStringLiteral("--bad-hex"), [&](const QString &v) {
             // ADDR, or ADDRxN: only the first N reads of ADDR.
             const qsizetype x = v.indexOf(u'x', 0, Qt::CaseInsensitive);
             int times = -1;
             if (x >= 0) {
                 const auto n = parseCount(v.mid(x + 1), 1);
                 if (!n)
                     return QStringLiteral("'%1' is not ADDR or ADDRxN with a count N >= 1").arg(v);
                 times = *n;
             }
             int byteAddress = 0;
             if (QString problem = address(x >= 0 ? v.left(x) : v, &byteAddress); !problem.isEmpty())
                 return problem;
             result.badHex.insert(byteAddress, times);
             return QString();
         }},
    };

    bool help = false;
    // Options may come in any order, and a later one overwrites an earlier value of the same
    // field.
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        QString name = arguments.at(i);
        std::optional<QString> value;
        // Only names starting with "--" are split at '=': "--log=/tmp/x" gives "--log" with
        // "/tmp/x", while "-h=x" stays whole and is unknown.
        if (name.startsWith(u"--")) {
            const qsizetype eq = name.indexOf(u'=');
            if (eq > 0) {
                value = name.mid(eq + 1);
                name = name.left(eq);
            }
        }
        // Help is only noted, and parsing goes on: a bad argument after --help still gives Error.
        if (name == u"--help" || name == u"-h") {
            help = true;
            continue;
        }
        // The switches take no value, so "--pace=1" is an error rather than being ignored.
        if (name == u"--pace" || name == u"--silent") {
            if (value) {
                *error = QStringLiteral("%1 takes no value").arg(name);
                return ParseOutcome::Error;
            }
            (name == u"--pace" ? result.pace : result.silent) = true;
            continue;
        }
        const auto handler = withValue.constFind(name);
        // A name starting with '-' is an unknown option; anything else is a stray argument.
        if (handler == withValue.constEnd()) {
            *error = name.startsWith(u'-') ? QStringLiteral("unknown option %1").arg(name)
                                           : QStringLiteral("unexpected argument '%1'").arg(name);
            return ParseOutcome::Error;
        }
        // Without an attached value the next argument is taken whatever it looks like: "--log
        // --pace" sets the log path to "--pace".
        if (!value) {
            if (i + 1 >= arguments.size()) {
                *error = QStringLiteral("%1 needs a value").arg(name);
                return ParseOutcome::Error;
            }
            value = arguments.at(++i);
        }
        // The handler's error text is prefixed with the option's name, for example "--tube-series:
        // '0' is not a number of surveys from 1 to 30".
        if (const QString problem = (*handler)(*value); !problem.isEmpty()) {
            *error = QStringLiteral("%1: %2").arg(name, problem);
            return ParseOutcome::Error;
        }
    }
    // Help wins over running, and the caller's options stay untouched.
    if (help)
        return ParseOutcome::Help;
    *options = result;
    return ParseOutcome::Run;
}

QString helpText()
{
    // The raw string literal holds the full usage text as UTF-8, built once and converted on each
    // call.
    static const char text[] = R"HELP(Usage: marvolex-sim [options]

Simulates a marvoLEX readout unit on a pseudo-terminal. The first line on
standard output is the device to open (for instance /dev/pts/3); point the
program at it with:  marvolex-manager --port 1=DEVICE
Serves until SIGINT or SIGTERM, then removes --link and exits 0.
Bad arguments or a bad --memory file: message on standard error, exit 2.

Options:
  --link PATH           also make a symlink PATH to the device (replaces an
                        older symlink, never a regular file)
  --memory FILE         load the memory image (exactly 30 x 4096 = 122880
                        bytes) from FILE; create FILE from the start surveys
                        when it does not exist; save it back after every
                        header write ("C") and zero/gain write ("D")
  --log FILE            log every byte received and sent (format below)
  --clock YYMMDDhhmmss  start the unit's clock there (default: the host's
                        local time); the clock runs on
  --pace                pace both directions at 9600 baud (about 1.04 ms a
                        byte): a received byte counts only when it would
                        have arrived, replies go out one byte at a time
  --tube-series N       start with one tube's N surveys (1 to 30) in blocks
                        1..N, a week apart from 01/03/24: ACME SP, NORTHDAM,
                        tube T12, 30 m in half metres, two guides read both
                        ways; a shear zone grows at --shear-depth (default
                        12.5 m) by 60 reading units on A and 25 on B a survey;
                        survey --bias-shift-survey K (default 3, 0: none) has
                        a probe bias shift (+40 on A, -25 on B, both passes)
  --sensitivity-survey K=PERCENT
                        survey K of the series reads PERCENT % too large
  --rotation-survey K=DEGREES
                        survey K's probe turned DEGREES clockwise (seen
                        from above): A' = A cos + B sin, B' = B cos - A sin
  --depth-shift-survey K=MM
                        survey K read MM deeper than its depths say
  --help                this text

Faults (combinable; N counts from the simulator's start, 1-based):
  --silent              never answer anything (a unit that is not there)
  --wake-delay MS       answer every wake-up "}" only after MS ms
  --wake-reply-at N=TEXT
                        answer the N-th wake-up with TEXT instead of "!"
                        (the unit is awake all the same); repeatable
  --wake-silent-at N    do not answer the N-th wake-up (the unit stays
                        asleep); later ones are answered; repeatable
  --wake-reply-for ADDR=TEXT
                        answer with TEXT the first wake-up that follows the
                        memory read of the address just before ADDR in
                        download order (PPNOO + 10, and PP0090 -> PP0100),
                        i.e. the wake-up that guards the read of ADDR;
                        every time it happens; ADDR may not be the first
                        line of a block (PP000); repeatable
  --cut-reply ADDR=K    send only the first K bytes of the reply to every
                        memory read of ADDR; repeatable
  --cut-reply H=K       the same for every clock reply
  --hangup-after N      after the N-th command taken (any CR-terminated
                        line that followed a "!") and its reply, the unit
                        is gone: nothing more is answered
  --bad-hex ADDR        answer every memory read of ADDR with 50 bytes that
                        are not hexadecimal pairs ("ZZ ZZ ... ZZ" + trailer)
  --bad-hex ADDRxN      the same for the first N reads of ADDR only; later
                        reads are answered properly (a fault that clears)

The unit:
  "}" wakes it and is answered "!". After a "!" it takes ONE command ending
  in a carriage return; bytes that do not follow a "!" are discarded up to
  the next "}". Longer than 128 bytes without a carriage return: discarded.
  a PPNOO     memory read: 16 bytes as upper-case hex pairs separated by
              one blank (47 bytes), then blank, CR, LF: 50 bytes
  C PP 000 + 44 characters
              header write (client 8, site 8, tube 4, depth 4, step 1,
              guides 1, north 4, readout 2, date 6, time 6); erases the
              block's readings (all words 0); no reply
  D PP 000 + 29 characters
              zero and gain (gain1 7, zero1 7, gain2 7, zero2 7, point 1);
              no reply
  b000F500    closing command; no reply
  b000F0 + V  automatic-cycle delay (V a decimal number, e.g. 35 or 33.5);
              no reply
  H           clock: YYMMDDhhmmss, CR, LF (14 bytes)
  G + YYMMDDhhmmss
              set the clock (an invalid value is ignored); no reply
  Anything else is ignored without a reply.

Memory (block n = page PP = n-1, "00".."1D"; address PPNOO names 16 bytes):
  line 0, offsets 00..90  the ten header fields, one per line, as character
                          codes from byte 0, the rest of the line blanks
                          (date and time: 6 characters and 2 blanks)
  line 0, offset A0       gain1 (7) zero1 (7), 2 blanks
  line 0, offset B0       gain2 (7) zero2 (7), 2 blanks
  line 0, offset C0       point (1), 15 blanks
  lines 1..F, 00..F0      240 reading lines, the deepest first: eight 16-bit
                          words, high byte first, bit 15 set = "+",
                          bits 0..14 the magnitude
  Every other byte is 0.

Start surveys (when no --memory file exists yet):
  block 1, 5..30  default headers: "CLIENT 1".."CLIENT30", "SITE0000",
                  "T   ", "0000", "1", "2", "+000", "00", "DDMMYY", "hhmmss",
                  no readings
  block 2   "ACME SP " "NORTHDAM" tube "I-07" readout "01", depth "1500"
            (150.0 m), step "0", 4 guides, north "+045", 130524 104507:
            needs 300 lines, so all 240 are used (150.0 down to 30.5)
  block 3   "GEO LAB " "PIER 12 " tube "T 12" readout "02", depth "0505",
            step "1", 4 guides, north "-090", 140524 091500: 51 lines
  block 4   "ACME SP " "SLOPE  B" tube "B-3 " readout "03", depth "0505",
            step "0", 2 guides, north "+270", 150524 163020: 101 lines
  All blocks: gain "+1.0000", zero "+0.0000", point "0".

Log (--log), one line per event, flushed at once:
  <ms since start> RX <hex bytes separated by blanks>   bytes from the PC
  <ms since start> TX <hex bytes separated by blanks>   bytes to the PC
  <ms since start> NOTE <text>                          what the unit did
  e.g. "12 RX 7D", "12 TX 21", "15 NOTE read 00000". Notes: "port opened",
  "port closed", "wake", "wake silent", "read PPNOO", "header PP",
  "zerogain PP", "closing", "delay V", "clock read", "clock set V",
  "ignored ...", "lost N bytes (port closed)", "lost N bytes (write error:
  ...)", "gone". Every open and every close of the device is noted, even
  when a close and an open come together.
)HELP";
    return QString::fromUtf8(text);
}
