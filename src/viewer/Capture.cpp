/*
 * Takes a picture of a loaded viewer window and stores it twice: as screen.bmp in the program
 * folder, and through FreeImage as an 800 x 600 JPEG in the folder jpg. cmdCapture_Click finds the
 * target window, grabs it, shows the picture in the capture window, writes the BMP and hands it to
 * bmpToJpeg800x600. captureAndUnload runs one capture on the capture window and then unloads that
 * window.
 */
#include "viewer/Capture.h"

#include "common/AppState.h"
#include "common/ProgramFolder.h"
#include "platform/Controls.h"
#include "platform/Yield.h"
#include "viewer/CaptureName.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

#include <FreeImage.h>

namespace marlune {

namespace {

void ensureFreeImage()
{
    // FreeImage is initialised on the first call only; later calls find the static already set.
    static const bool ready = [] {
        FreeImage_Initialise(FALSE);
        return true;
    }();
    (void)ready;
}

const char *kCaptured[] = {"rbinterface", "rbdetails"};

} // namespace

bool bmpToJpeg800x600(const QString &bmpFile, const QString &jpegFile)
{
    ensureFreeImage();
    const QByteArray source = QFile::encodeName(bmpFile);
    const QByteArray target = QFile::encodeName(jpegFile);
    FIBITMAP *loaded = FreeImage_Load(FIF_BMP, source.constData(), 0);
    if (!loaded)
        return false;
    // Each bitmap is unloaded as soon as the next one exists, so every return path has freed all
    // it loaded.
    FIBITMAP *scaled = FreeImage_Rescale(loaded, 800, 600, FILTER_BILINEAR);
    FreeImage_Unload(loaded);
    if (!scaled)
        return false;
    // A JPEG holds 24-bit colour: a captured window with an alpha channel loses it here.
    if (FreeImage_GetBPP(scaled) != 24) {
        FIBITMAP *colour = FreeImage_ConvertTo24Bits(scaled);
        FreeImage_Unload(scaled);
        scaled = colour;
        if (!scaled)
            return false;
    }
    const bool saved = FreeImage_Save(FIF_JPEG, scaled, target.constData(), JPEG_QUALITYSUPERB);
    FreeImage_Unload(scaled);
    return saved;
}

CaptureWindow::CaptureWindow() : Form(QString::fromLatin1(FormName))
{
    setWindowTitle(QStringLiteral("Screen Shot Capture"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    auto *layout = new QVBoxLayout(this);
    ScreenCapture = new QLabel(this);
    ScreenCapture->setObjectName(QStringLiteral("ScreenCapture"));
    ScreenCapture->setScaledContents(true);
    ScreenCapture->setMinimumSize(400, 300);
    layout->addWidget(ScreenCapture);
}

void CaptureWindow::cmdCapture_Click(int index)
{
    // The window hides itself first; from here to show() any early return leaves it hidden and the
    // cursor untouched.
    hide();
    // Index 0 selects "rbinterface"; any other index selects "rbdetails", as captureJpegName also
    // treats every nonzero index as the details window.
    Form *target = WindowRegistry::instance().loadedForm(QString::fromLatin1(kCaptured[index == 0 ? 0 : 1]));
    if (!target)
        return;
    if (target->isVisible())
        target->activateWindow();
    yieldEvents();
    // Either window may have been unloaded meanwhile (closed, or the program ends).
    if (isUnloaded() || target->isUnloaded())
        return;

    // The window's own picture, taken from its widgets (no clipboard involved).
    const QPixmap picture = target->grab();
    if (picture.isNull())
        return;
    // The label stretches the picture to its own size (scaled contents), at least 400 x 300.
    ScreenCapture->setPixmap(picture);
    yieldEvents();
    if (isUnloaded())
        return;

    show();
    // The busy cursor is set only after show() and is cleared on the one path that reaches the
    // end.
    setBusyCursor(true);
    // screen.bmp holds this capture or nothing: an older one is never made into a JPEG.
    const QString bmp = programPath(QStringLiteral("screen.bmp"));
    QFile::remove(bmp);
    const bool written = picture.save(bmp, "BMP");
    yieldEvents();
    const QString name = captureJpegName(app().locationname, index);
    // The JPEG is written only when the BMP was saved, the name is not empty and the jpg folder
    // exists or can be made. For example, location "DIVE0001.txt" with index 0 gives
    // jpg/DIVE0001.jpg; the converter's result is not checked.
    if (written && !name.isEmpty() && QDir(programFolder()).mkpath(QStringLiteral("jpg")))
        bmpToJpeg800x600(bmp, programPath(QStringLiteral("jpg/") + name));
    setBusyCursor(false);
}

void captureAndUnload(int index)
{
    form<CaptureWindow>().cmdCapture_Click(index);
    unloadForm<CaptureWindow>();
}

} // namespace marlune
