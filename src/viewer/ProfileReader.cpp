#include "viewer/ProfileReader.h"

#include "common/ProgramFolder.h"
#include "platform/Helpers.h"
#include "store/SafeWrite.h"
#include "viewer/UnitFactors.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <string>

namespace marlune {

namespace {

constexpr char CR = '\r';
constexpr char LF = '\n';
// A dive file is read whole; a longer one is taken for one that cannot be opened.
constexpr qint64 kDiveFileMaxBytes = qint64(1) << 30;

// A value the channels cannot hold ends the reading with the samples so far.
struct StopReading {};

// The leading number of a field, as val() reads it. Plain whole numbers (nearly every field)
// are read directly; anything else goes through the general reading.
double fieldVal(const char *s, qsizetype n)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < n && (s[i] == '-' || s[i] == '+'))
        negative = s[i++] == '-';
    if (i < n && n - i <= 15) {
        double v = 0;
        qsizetype j = i;
        for (; j < n && s[j] >= '0' && s[j] <= '9'; ++j)
            v = v * 10 + (s[j] - '0');
        if (j == n)
            return negative ? -v : v;
    }
    return val(QString::fromLatin1(s, n));
}

using Field = std::string;

bool startsWith(const Field &f, char c)
{
    return !f.empty() && f.front() == c;
}

QString latin1(const Field &f)
{
    return QString::fromLatin1(f.data(), qsizetype(f.size()));
}

bool plainWholeNumber(const Field &f)
{
    if (f.empty())
        return false;
    for (char c : f)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// A number as a whole number: halves to even, within 16 bits; an overflow ends the reading.
int cInt(double x)
{
    const std::optional<int> v = marlune::cInt(x);
    if (!v)
        throw StopReading{};
    return *v;
}

// A depth or ceiling in display units: metres as they are, feet to one decimal.
double displayDepth(double metres, bool feet)
{
    return feet ? cInt(metres * ProfileFeetPerMetre * 10) / 10.0 : metres;
}

class Reader {
public:
    Reader(const QByteArray &file, ProfileChannels &channels, const ProfileReadOptions &options)
        : m_b(file.constData()), m_n(file.size()), m_ch(channels), m_opt(options)
    {
    }

    ProfileReadResult run()
    {
        // Room for every line of the file at once, rather than growing sample by sample.
        const qsizetype lines = std::count(m_b, m_b + m_n, CR);
        m_ch.reserve(ProfileFirstPosition + int(std::min<qsizetype>(lines, ProfileLineLimit)));
        try {
            m_r.end = readAll();
        } catch (const StopReading &) {
            m_r.end = ProfileEnd::Stopped;
        } catch (const std::overflow_error &) {
            // A field's number too large to read ("&H" beyond 32 bits) fails like any other.
            m_r.end = ProfileEnd::Stopped;
        }
        return m_r;
    }

private:
    ProfileEnd endOfFile()
    {
        m_r.messages << QString::fromLatin1(ProfileMsgEndOfFile);
        return ProfileEnd::EndOfFile;
    }

    ProfileEnd readAll()
    {
        int budget = ProfileKeywordBudget;
        for (;;) {
            // Keyword search, within what is left of the budget.
            QByteArray line;
            bool found = false;
            while (budget > 0) {
                if (m_i >= m_n)
                    return endOfFile();
                const char c = m_b[m_i++];
                --budget;
                if (c == CR || c == LF)
                    line.clear();
                line += c;
                if (line.endsWith("Profile")) {
                    found = true;
                    break;
                }
            }
            if (!found)
                return ProfileEnd::NoKeyword;
            // The byte after the keyword is dropped, unless it is the CR that ends the
            // keyword's line: then the line ends there and the next line is the first sample.
            if (m_i >= m_n)
                return endOfFile();
            if (m_b[m_i] != CR)
                ++m_i;
            const std::optional<ProfileEnd> end = readSection();
            if (end)
                return *end;
        }
    }

    // Reads one section; nothing when its line count ran out (the keyword search goes on).
    std::optional<ProfileEnd> readSection()
    {
        int commas = 0;
        int lineMark = ProfileMaxCommas;   // the keyword's own line is never a sample line
        for (Field &f : m_fields)
            f.clear();
        for (;;) {
            if (m_i >= m_n)
                return endOfFile();
            const char c = m_b[m_i++];
            if (c == CR) {
                if (commas > lineMark && lineMark >= 2) {
                    parseLine(commas);
                    m_r.trace += "\r\n";
                    ++m_position;
                }
                for (int k = 0; k <= commas; ++k)
                    m_fields[k].clear();
                commas = 0;
                lineMark = 0;
                ++m_lines;
                if (m_lines > ProfileLineLimit)
                    return std::nullopt;
                if (m_opt.yield && m_opt.yieldEveryLines > 0
                    && m_lines % m_opt.yieldEveryLines == 0 && !m_opt.yield())
                    return ProfileEnd::Cancelled;
                continue;
            }
            if (c == ',') {
                ++commas;
                if (commas > ProfileMaxCommas - 1)
                    m_r.messages << QString::fromLatin1(ProfileMsgTooManyParameters);
                if (commas > ProfileMaxCommas)
                    return ProfileEnd::Stopped;   // no room for a 42nd field
                if (commas > lineMark)
                    lineMark = commas - 1;
                m_fields[commas].clear();
                continue;
            }
            Field &f = m_fields[commas];
            f += c;
            if (c == 'd' && f.size() >= 3 && f.compare(f.size() - 3, 3, "End") == 0)
                return ProfileEnd::EndMarker;
        }
    }

    void show(int check) { m_r.shows.check[check] = true; }

    // Stores a value as a single-precision number; one too large for it ends the reading.
    void put(int channel, int p, double v)
    {
        const float single = float(v);
        if (!std::isfinite(single))
            throw StopReading{};
        m_ch.set(channel, p, single);
    }

    void trace(const QByteArray &value)
    {
        if (value.size() >= 2) {
            m_r.trace += ',';
            m_r.trace += value;
        }
    }

    void parseLine(int lastField)
    {
        const int p = m_position;
        if (p > MaxPosition)
            throw StopReading{};
        m_ch.clearPosition(p);
        for (int k = 1; k <= lastField; ++k)
            parseField(p, k, m_fields[k]);
        ++m_r.sampleLines;
    }

    void parseField(int p, int k, const Field &f)
    {
        const bool feet = m_opt.feet;
        const auto rest = [&f] { return fieldVal(f.data() + 1, qsizetype(f.size()) - 1); };
        switch (k) {
        case 1: {
            m_ch.samplecount = p;
            double d = cInt(fieldVal(f.data(), qsizetype(f.size())) * 0.09375 * 100) / 100.0;
            if (m_wrap && d < 100)
                d += 192;   // the instrument's depth wraps past 192 m
            m_wrap = d > 150;
            put(DepthMetres, p, d);
            put(DepthPlot, p, -displayDepth(d, feet));
            show(1);
            trace(QByteArray::number(d, 'g', 15));
            return;
        }
        case 2: {
            // A gas that is not a number keeps the previous sample's gas.
            if (plainWholeNumber(f) || isNumeric(latin1(f)))
                put(GasNumber, p, fieldVal(f.data(), qsizetype(f.size())));
            else
                m_ch.set(GasNumber, p, m_ch.at(GasNumber, p - 1));
            trace(QByteArray(f.data(), qsizetype(f.size())));
            return;
        }
        case 3: {
            const double v = roundHalfEven(fieldVal(f.data(), qsizetype(f.size())) / 100, 2);
            put(Ppo2, p, v);
            if (v > 0.05)
                show(3);
            trace(QByteArray::number(v, 'f', 2));
            return;
        }
        case 4: {
            Field mark;
            if (startsWith(f, 'M'))
                mark = f.substr(1);
            put(MarkFlag, p, mark == "1" ? 1 : 0);
            return;
        }
        case 5: {
            // A temperature without its "T" keeps the previous sample's temperature.
            if (startsWith(f, 'T')) {
                double t = rest();
                if (feet)
                    t = t * 9 / 5 + 32;
                put(WaterTemp, p, roundHalfEven(t));
            } else {
                m_ch.set(WaterTemp, p, m_ch.at(WaterTemp, p - 1));
            }
            show(5);
            return;
        }
        case 6:
            if (startsWith(f, 'A')) {
                put(FilterLevel, p, rest() / 10);
                show(12);
            } else if (startsWith(f, 'C')) {
                put(CeilingPlot, p, -displayDepth(rest(), feet));
                show(11);
            }
            return;
        default:
            break;
        }
        // Fields 7 and later: an alarm text unless the field ends in a digit, else a tagged value.
        if (f.empty() || f.back() < '0' || f.back() > '9') {
            m_ch.reserve(p);
            m_ch.alarmtext[p] += latin1(f) + QLatin1String("\r\n");
            m_ch.set(AlarmCount, p, m_ch.at(AlarmCount, p) + 1);
            return;
        }
        const char tag = f.front();
        const double v = rest();
        switch (tag) {
        case 'B': put(Battery1, p, v / 100); show(7); break;
        case 'C': put(Battery2, p, v / 100); show(7); break;
        case 'D':
            put(HpDiluent, p, feet ? cInt(v * PsiPerBar) : v);
            show(8);
            m_r.shows.frame4Hidden[2] = true;
            break;
        case 'E':
            put(HpOxygen, p, feet ? cInt(v * PsiPerBar) : v);
            show(8);
            m_r.shows.frame4Hidden[5] = true;
            break;
        case 'F':
            m_r.shows.frame4Hidden[0] = true;
            [[fallthrough]];
        case 'G':
        case 'H':
            put(CellA + (tag - 'F'), p, v / 100);
            show(9);
            break;
        case 'I': put(Setpoint, p, v / 100); show(10); break;
        case 'J': put(CeilingPlot, p, -displayDepth(v, feet)); show(11); break;
        case 'N': put(MarkFlag, p, v); break;
        case 'O': case 'P': case 'Q': case 'R':
            put(ExtraO + (tag - 'O'), p, v);
            break;
        case 'S':
            if (++m_tpmcycle > MaxPosition)
                throw StopReading{};
            show(6);
            thermistor(p, 1, v);
            break;
        case 'T': case 'U': case 'V': case 'W': case 'X': case 'Y': case 'Z':
            thermistor(p, 2 + (tag - 'T'), v);
            break;
        case 'x': put(TpmPercentA, p, v); show(12); break;
        case 'y': put(TpmPercentB, p, v); show(12); break;
        case 'z': co2(p, v); break;
        case 'v': put(ExtraV, p, v); break;
        case 't': put(ExtraT, p, v); break;
        case 'f': put(ExtraF, p, v); break;
        default: break;   // 'o' and unknown tags store nothing
        }
    }

    // Thermistor k's reading, and its phase array: every third reading (counted by the S
    // fields) held over three positions.
    void thermistor(int p, int k, double v)
    {
        put(Tpm1 + k - 1, p, v);
        const int phase = m_tpmcycle % 3;
        const int first = phase == 0 ? TpmPhase0 : phase == 1 ? TpmPhase1 : TpmPhase2;
        for (int at = m_tpmcycle; at > m_tpmcycle - 3; --at)
            put(first + k - 1, at, v);
    }

    void co2(int p, double v)
    {
        put(Co2, p, v / 100);
        const double c = m_ch.at(Co2, p);
        const double d = m_ch.at(DepthMetres, p);
        if (d + 10 == 0)
            throw StopReading{};
        const double r = d / (d + 10);
        put(Co2Calc1, p, c / (2 - std::exp(-c / 20)));
        put(Co2Calc2, p,
            c / ((1.6 - 1.6 * std::exp(-r * c / 80)) + (2 - std::exp(-r * c / 20))));
        if (c > 0.01)
            show(14);
    }

    const char *m_b;
    qsizetype m_n;
    qsizetype m_i = 0;
    ProfileChannels &m_ch;
    const ProfileReadOptions &m_opt;
    ProfileReadResult m_r;

    std::array<Field, ProfileMaxCommas + 1> m_fields;
    int m_position = ProfileFirstPosition;
    int m_tpmcycle = 3;
    bool m_wrap = false;
    int m_lines = 0;
};

// Whether the folder holds a file the name (or pattern) finds, of at least three characters,
// as a directory search would find it.
bool searchFinds(const QString &folder, const QString &name)
{
    QDir dir(folder);
    const QStringList names = dir.entryList(
        name.isEmpty() ? QStringList() : QStringList{name}, QDir::Files | QDir::Hidden);
    for (const QString &n : names)
        if (n.size() >= 3)
            return true;
    return false;
}

} // namespace

ProfileReadResult readProfile(const QByteArray &file, ProfileChannels &channels,
                              const ProfileReadOptions &options)
{
    return Reader(file, channels, options).run();
}

ProfileReadResult readProfileFile(const QString &programFolder, const QString &dbtxtfile,
                                  ProfileChannels &channels, const ProfileReadOptions &options)
{
    const QString folder = programFolder + QLatin1String("/dbtxt");
    const QString path = folder + QLatin1Char('/') + dbtxtfile;
    ProfileReadResult missing;
    missing.end = ProfileEnd::MissingFile;
    missing.badfile = true;
    missing.messages << QString::fromLatin1(ProfileMsgBadFile);

    // An empty name or a pattern searches the folder: a find there is no file to open.
    const bool pattern = dbtxtfile.isEmpty() || dbtxtfile.contains(QLatin1Char('*'))
                         || dbtxtfile.contains(QLatin1Char('?'));
    if (pattern) {
        if (!searchFinds(folder, dbtxtfile))
            return missing;
        ProfileReadResult stopped;
        stopped.end = ProfileEnd::Stopped;
        return stopped;
    }
    // Only a plain name within dbtxt is read: a stored name that leads elsewhere finds no file.
    if (dbtxtfile.size() < 3 || !isPlainFileName(dbtxtfile) || !QFileInfo::exists(path))
        return missing;
    // Only a regular file (a link to one counts), never waiting on what else stands there.
    QByteArray bytes;
    if (readSmallFile(path, kDiveFileMaxBytes, &bytes, true) != SmallFileRead::Read) {
        ProfileReadResult stopped;
        stopped.end = ProfileEnd::Stopped;
        return stopped;
    }

    ProfileReadResult result = readProfile(bytes, channels, options);
    // Best effort: a trace that cannot be written never stops the reading.
    writeFileSafely(programFolder + QLatin1String("/test.txt"), result.trace);
    return result;
}

} // namespace marlune
