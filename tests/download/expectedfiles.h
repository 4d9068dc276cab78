#pragma once

// The export files a download of a simulated block must leave, written out
// here from the layout of the records and from the memory image the
// simulator serves, without the program's own export code.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QSet>
#include <QString>

inline QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Every file of a folder (hidden ones too), name -> bytes.
inline QMap<QString, QByteArray> folderContents(const QString &path)
{
    QMap<QString, QByteArray> files;
    const QDir dir(path);
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        files.insert(name, fileBytes(dir.filePath(name)));
    return files;
}

// A block as the simulator's start surveys hold it.
struct KnownSurvey
{
    int block = 1;
    // client, site, tubeNo, depth, step, guidesNo, north, readoutNo, date, time
    // as stored (date and time: six characters)
    QList<QByteArray> fields;
    int depthTenths = 0; // the depth in tenths of a metre
    bool halfMetre = false;
    bool fourGuides = false;
    int lines = 0;       // reading lines the download reads

    QByteArray field(int i) const { return fields.value(i); }
    QString stem() const
    {
        return QString::fromLatin1(field(0) + '-' + field(1) + '-' + field(2) + '-' + field(7) + '-');
    }
    // The depth of reading line i, in tenths.
    int depthOf(int i) const { return depthTenths - i * (halfMetre ? 5 : 10); }
};

inline KnownSurvey defaultSurvey(int block)
{
    KnownSurvey s;
    s.block = block;
    s.fields = {"CLIENT" + QByteArray::number(block).rightJustified(2, ' '), "SITE0000", "T   ", "0000", "1",
                "2", "+000", "00", "DDMMYY", "hhmmss"};
    return s;
}

inline KnownSurvey startSurvey(int block)
{
    KnownSurvey s;
    s.block = block;
    switch (block) {
    case 2:
        s.fields = {"ACME SP ", "NORTHDAM", "I-07", "1500", "0", "4", "+045", "01", "130524", "104507"};
        s.depthTenths = 1500, s.halfMetre = true, s.fourGuides = true, s.lines = 240;
        break;
    case 3:
        s.fields = {"GEO LAB ", "PIER 12 ", "T 12", "0505", "1", "4", "-090", "02", "140524", "091500"};
        s.depthTenths = 505, s.halfMetre = false, s.fourGuides = true, s.lines = 51;
        break;
    case 4:
        s.fields = {"ACME SP ", "SLOPE  B", "B-3 ", "0505", "0", "2", "+270", "03", "150524", "163020"};
        s.depthTenths = 505, s.halfMetre = true, s.fourGuides = false, s.lines = 101;
        break;
    default:
        return defaultSurvey(block);
    }
    return s;
}

struct ExpectedFiles
{
    QString stem;
    QByteArray header;  // stem + "dat.dat"
    QByteArray working; // "datiram.dat"
    QByteArray table;   // stem + "num.dat"
};

inline QByteArray padded(const QByteArray &text, int width)
{
    return text + QByteArray(width - int(text.size()), ' ');
}

// Word k of reading line i of the block, from the memory image.
inline quint16 imageWord(const QByteArray &image, int block, int line, int k)
{
    const qsizetype at = qsizetype(block - 1) * 4096 + (1 + line / 16) * 256 + (line % 16) * 16 + 2 * k;
    return quint16((uchar(image[at]) << 8) | uchar(image[at + 1]));
}

inline QByteArray valueField(quint16 word)
{
    return QString::asprintf(";%c%05d ", (word & 0x8000) ? '+' : '-', word & 0x7FFF).toLatin1();
}

// Header fields listed in `unreadFields` and reading lines in `unreadLines`
// are the ones the download had to skip.
inline ExpectedFiles expectedFiles(const QByteArray &image, const KnownSurvey &s, const QSet<int> &unreadFields = {},
                                   const QSet<int> &unreadLines = {})
{
    ExpectedFiles e;
    e.stem = s.stem();
    auto f = [&](int i) { return unreadFields.contains(i) ? QByteArray() : s.field(i); };
    const QByteArray depth = f(3), date = f(8), time = f(9);
    const QByteArray titled[] = {
        "Cliente: ;" + f(0),
        "Cantiere:;" + f(1),
        "N. Tubo: ;" + f(2),
        "Prof.:;" + depth.left(3) + "." + depth.mid(3, 1),
        "Passo:;" + f(4),
        "N. Guide: ;" + f(5),
        "Nord:;" + f(6),
        "N. Lett.:;" + f(7),
        "Data: ;" + date.mid(0, 2) + "/" + date.mid(2, 2) + "/" + date.mid(4, 2),
        "Ora:;" + time.mid(0, 2) + ":" + time.mid(2, 2) + ":" + time.mid(4, 2),
    };
    for (int i = 0; i < 10; ++i) {
        if (i > 0)
            e.header += padded({}, 40) + "\r ";
        e.header += padded(titled[i], 40) + "\r ";
    }

    const QByteArray title = padded("Profondit\xE0;S1;S2", 111) + "\r ";
    const QByteArray blank = padded({}, 111) + "\r ";
    QList<QByteArray> tableLines{blank, title};
    e.working = title + blank;
    for (int i = 0; i < s.lines; ++i) {
        if (unreadLines.contains(i))
            continue;
        const int t = s.depthOf(i);
        const QByteArray depthField = QString::asprintf("%03d.%d; ", t / 10, t % 10).toLatin1();
        QByteArray values;
        for (int k = 0; k < 8; ++k)
            values += (k < 4 || s.fourGuides) ? valueField(imageWord(image, s.block, i, k)) : padded({}, 8);
        e.working += padded({}, 40) + depthField + values + "\r ";
        tableLines.prepend(padded({}, 40) + depthField + values.left(16) + padded({}, 48) + "\r ");
    }
    for (const QByteArray &line : tableLines)
        e.table += line;
    return e;
}
