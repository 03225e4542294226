// logoconv: converts a 102 x 64 one-bit logo bitmap in the current folder into a logo upload
// file beside it (logo1.bmp -> logoa.bmt). Exits 0 when the file was written; otherwise writes
// nothing, says why on stderr and exits 1 (2 for a wrong command line).

#include "LogoConv.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 2) {
        std::fputs("usage: logoconv BITMAP.bmp\n"
                   "Converts a 102 x 64 one-bit bitmap in the current folder into its logo file.\n",
                   stderr);
        return 2;
    }
    QString reason;
    if (!marlune::logoconv::convertLogo(arguments.at(1), &reason)) {
        std::fprintf(stderr, "logoconv: %s\n", qUtf8Printable(reason));
        return 1;
    }
    return 0;
}
