#pragma once
// The dive list window `rbmain`. Its loading opens the dive log (the file chosen with File > Open
// when there is one) and reads the remembered sort letter; its unloading writes the letter back.
// The list itself, its checks, selection, deletion and exports grow here.

#include "platform/WindowRegistry.h"

namespace marlune {

class DiveListWindow : public Form {
    Q_OBJECT
public:
    static constexpr const char *FormName = "rbmain";
    DiveListWindow();
    void formLoad() override;
    void formUnload() override;

    QString SortLetter;
};

} // namespace marlune
