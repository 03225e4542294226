#include "divelog/DiveListWindow.h"

#include "common/AppState.h"
#include "common/ProgramFolder.h"

#include <QFile>

namespace marlune {

DiveListWindow::DiveListWindow() : Form(QString::fromLatin1(FormName))
{
    setWindowTitle(QStringLiteral("My Dives"));
    resize(900, 500);
}

void DiveListWindow::formLoad()
{
    QFile sort(programPath(QStringLiteral("dsort.txt")));
    if (sort.open(QIODevice::ReadOnly))
        SortLetter = QString::fromLatin1(sort.readLine()).trimmed();
    AppState &s = app();
    try {
        if (!s.DatabasePath.isEmpty())
            s.openDiveDatabase(s.DatabasePath);
        else
            s.openDiveLog();
    } catch (const DbError &) {
    }
}

void DiveListWindow::formUnload()
{
    QFile sort(programPath(QStringLiteral("dsort.txt")));
    if (sort.open(QIODevice::WriteOnly | QIODevice::Truncate))
        sort.write(SortLetter.toLatin1() + "\r\n");
}

} // namespace marlune
