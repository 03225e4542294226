#pragma once
// What the settings window uses of the link window, which owns the instrument port: its status,
// its received text, whether its refresh runs, its data box, and the upload and refresh it runs.
// The program installs the link window's own (app/Forms.cpp); each call reaches the link window
// through the window registry, which loads it hidden when it is not loaded. Tests install their
// own.

#include <QColor>
#include <QString>

#include <memory>

namespace marlune {

class SettingsLink {
public:
    virtual ~SettingsLink() = default;
    // The status label: caption and back colour.
    virtual QString statusCaption() = 0;
    virtual QColor statusColour() = 0;
    // The text received, as the link window last showed it.
    virtual QString receivedText() = 0;
    // Whether the link window's refresh timer runs.
    virtual bool refreshRunning() = 0;
    // Writes the link window's data box ("Data to send").
    virtual void setDataBox(const QString &text) = 0;
    // Shows the link window, modeless.
    virtual void show() = 0;
    // Selects the link window's setup option (and shows the settings window again).
    virtual void dooptioncheck() = 0;
    // Writes the upload frame of GasData when the port is open; whether it was written.
    virtual bool send_data() = 0;
    // The link window's refresh: the dive list, then the settings record handed back.
    virtual void cmdstore_Click() = 0;
};

// The link in use; nullptr before one is installed (the window then shows no link status).
SettingsLink *settingsLink();
void installSettingsLink(std::unique_ptr<SettingsLink> link);

} // namespace marlune
