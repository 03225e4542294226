// The parts of the dive list that the window's loading, the port search and the link monitor
// call.

#include "link/LinkWindow.h"

#include "platform/Helpers.h"

#include <QTableWidget>

namespace marlune {

void LinkWindow::InitDiveGrid()
{
    static const char *const headers[12] = {"Dive No", "Start Code", "Start Date", "End Date",
                                            "Duration", "Interval", "MaxDepth", "Status", "OTU",
                                            "DecendProb", "HPCylinder", "DAtmos"};
    Mgrid->setColumnCount(12);
    Mgrid->setCurrentCell(0, 0);
    for (int c = 0; c < 12; ++c) {
        QTableWidgetItem *item = Mgrid->item(0, c);
        if (!item) {
            item = new QTableWidgetItem;
            Mgrid->setItem(0, c, item);
        }
        item->setText(QString::fromLatin1(headers[c]));
    }
    Mgrid->setColumnWidth(1, 0);
    Mgrid->setColumnHidden(1, true);
    Mgrid->setColumnWidth(2, twipsToPixels(1800));
    Mgrid->setColumnWidth(3, twipsToPixels(1800));
}

// Not built yet: the refresh of the dive list (its request, the list's parsing and the
// settings record) comes with the dive list.
void LinkWindow::cmdstore_Click() {}

// Not built yet: the steps of the refresh sequence come with the dive list.
void LinkWindow::Timer2_Timer() {}

// Not built yet: the download watcher, the new-folder watcher, the dive file writer and the
// next-dive request come with the dive download.
void LinkWindow::Timer3_Timer() {}
void LinkWindow::Timer5_Timer() {}
void LinkWindow::WriteDiveFile() {}
void LinkWindow::DownloadNextSelected() {}

} // namespace marlune
