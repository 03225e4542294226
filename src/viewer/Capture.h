#pragma once
// Screen capture to JPEG: the capture window `ScrSavForm1` takes a picture of the viewer
// (index 0) or of the dive details window (index 1), saves it as screen.bmp in the program
// folder and, rescaled to 800 x 600, as a JPEG in the folder jpg named after the viewer's
// location name.

#include "platform/WindowRegistry.h"

class QLabel;

namespace marlune {

// Loads the BMP file, rescales it to 800 x 600 with the bilinear filter whatever its
// proportions, and saves it as a JPEG of the highest quality. False when any step fails.
bool bmpToJpeg800x600(const QString &bmpFile, const QString &jpegFile);

class CaptureWindow : public Form {
    Q_OBJECT
public:
    static constexpr const char *FormName = "ScrSavForm1";
    CaptureWindow();

    // Captures the viewer (0) or the details window (1). A window that is not loaded gives no
    // capture; the JPEG is made only from this capture's screen.bmp.
    void cmdCapture_Click(int index);

    QLabel *ScreenCapture = nullptr;
};

// Runs the capture of window `index` and unloads the capture window again: the viewer's
// "ScrSave" (index 0) and the details window's closing (index 1).
void captureAndUnload(int index);

} // namespace marlune
