#pragma once
// Dive-list tests: sound dives and faulty ones written straight into a real dive log, and a
// mail sender that records what it is given.

#include "store/StoreFixture.h"

#include "platform/MailSender.h"

#include <QMap>

namespace marlune::test {

using Fields = QMap<QString, QVariant>;

// A main row that passes every check; `changes` replace or add fields (a Null QVariant stores
// Null). With `withRows` the dive also gets two GAS rows and one tissue row that pass.
inline void addDive(const QString &id, const Fields &changes = {}, bool withRows = true)
{
    Fields f{{"DiveID", id},           {"startdate", "Jul/15/2023 10:12:34"},
             {"finisheddate", "Jul/15/2023 11:03:51"},
             {"Duration", "51:17"},     {"MaxDepth", "45.1"},
             {"Version", "V3.1"},       {"Interval", "10"},
             {"systemid", "QK3"},       {"Location", id + ".txt"}};
    for (auto it = changes.begin(); it != changes.end(); ++it)
        f[it.key()] = it.value();
    QStringList names, marks;
    QVariantList values;
    for (auto it = f.begin(); it != f.end(); ++it) {
        names << '"' + it.key() + '"';
        marks << "?";
        values << it.value();
    }
    app().db().execute("INSERT INTO main (" + names.join(", ") + ") VALUES (" + marks.join(", ")
                           + ")",
                       values);
    if (!withRows)
        return;
    for (const char *type : {"0001", "0002"})
        app().db().execute("INSERT INTO GAS (diveid, Gastype, GasN2, GasHe, gasmod, Gasstat) "
                           "VALUES (?, ?, '79', '0', '567', '1')",
                           {id, QString::fromLatin1(type)});
    app().db().execute(
        "INSERT INTO tissue (diveid, Tissuetype, TissueN2, TissueHe) VALUES (?, '0001', '140', '14')",
        {id});
}

// Records every mail request; answers with `accept`.
class RecordingMailSender : public MailSender {
public:
    explicit RecordingMailSender(QList<MailRequest> *log, bool accept = true)
        : m_log(log), m_accept(accept)
    {
    }
    bool send(const MailRequest &request) override
    {
        m_log->append(request);
        return m_accept;
    }

private:
    QList<MailRequest> *m_log;
    bool m_accept;
};

// A small CSV reader: fields separated by commas, a field in double quotes may hold commas,
// quotes (doubled), CR and LF; lines end with CR LF.
inline QList<QStringList> readCsv(const QString &text)
{
    QList<QStringList> lines;
    QStringList fields;
    QString field;
    bool quoted = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == '"' && i + 1 < text.size() && text.at(i + 1) == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            fields << field;
            field.clear();
        } else if (c == '\r' && i + 1 < text.size() && text.at(i + 1) == '\n') {
            fields << field;
            lines << fields;
            fields.clear();
            field.clear();
            ++i;
        } else {
            field += c;
        }
    }
    if (!field.isEmpty() || !fields.isEmpty())
        lines << (fields << field);
    return lines;
}

} // namespace marlune::test
