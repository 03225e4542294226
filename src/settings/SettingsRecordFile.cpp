#include "settings/SettingsRecordFile.h"

#include <QFile>
#include <stdexcept>

namespace marlune {

namespace {

constexpr char kEsc = 27;
constexpr int kPad = 14;

} // namespace

QByteArray defaultGasRecord()
{
    QByteArray record(kPad, ' ');
    for (int gas = 0; gas < 10; ++gas) {
        record += char('A' + gas);
        record += "079 000 0400 ";
        record += (gas == 1 || gas == 5) ? "1 " : "0 ";
    }
    record += "K0150051510 L1 M3 N2 O1 P130 Q0 R0 S1 T080 U004 V030 W000 X1 Y";
    record += kEsc;
    return record;
}

QByteArray lastRecordFileBytes(const QString &received)
{
    QByteArray out(kPad, ' ');
    if (received.size() > 100)
        return out + received.toLatin1() + "\r\n";
    return out + defaultGasRecord() + "\r\n\r\n";
}

void saveLastRecordFile(const QString &path, const QString &received)
{
    QFile file(path);
    const QByteArray bytes = lastRecordFileBytes(received);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        throw std::runtime_error(("cannot write " + path + ": " + file.errorString()).toStdString());
}

RecordReadBack readRecordBack(const QByteArray &fileBytes)
{
    RecordReadBack result;
    int count = 0;
    for (const char byte : fileBytes) {
        if (byte == 'A')
            count = 1;
        if (count > 0) {
            result.text += QLatin1Char(byte);
            if (result.text.contains(QLatin1String("  ")))
                result.text.clear();
            ++count;
        }
        if (count > 222) {
            if (byte == 'Y')
                result.text += QStringLiteral("1 Z") + QLatin1Char(kEsc);
            else
                result.badEnd = true;
            break;
        }
    }
    result.text += QLatin1Char(kEsc);
    return result;
}

} // namespace marlune
