#pragma once
// The settings window `GasBlend`: the instrument's gas list and system settings. The link's
// refresh hands it the text holding the settings record (`Text8(1)`) and has it stored and read
// back (`mnuopensource` with 1), which makes the record the shared `GasData`. Its closing hands
// the link window its data box, which loads the link window again.

#include "link/LinkPeers.h"
#include "platform/WindowRegistry.h"

#include <array>

namespace marlune {

class RawTextBox;

// Its name comes from SettingsWindowPeer, the part of it the link window reaches.
class SettingsWindow : public Form, public SettingsWindowPeer {
    Q_OBJECT
public:

    SettingsWindow();
    void formUnload() override;

    // 1: stores the text of Text8(1) as gdatalastrec.mit (or the default record when it holds
    // 100 characters or fewer) and reads the record back; any other value: a settings file
    // chosen by the user. The record read back goes into Text8(0) and GasData.
    void mnuopensource(int &Source);
    // For the link window's refresh: the received record into Text8(1); mnuopensource with 1.
    void showSettingsRecord(const QString &record) override;
    void readSettingsRecord() override;

    // 0: the record read back; 1: the text received from the instrument.
    std::array<RawTextBox *, 2> Text8{};
};

} // namespace marlune
