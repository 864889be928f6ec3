// The profiling window: a memo of timings, on top of the other windows until
// its pop-up menu's "Stay on top" is unticked.
#pragma once

#include "Frm_KorVane.h"

class QAction;
class QMenu;
class QPlainTextEdit;

class Tfrmprofiling : public TFrmKorVane {
    Q_OBJECT
public:
    explicit Tfrmprofiling(QWidget* Owner = nullptr);
    bool StayOnTop() const;
    // Toggles the tick and the stay-on-top style.
    void Stayontop1Click();

    QPlainTextEdit* memprofile;
    QMenu* PopupMenu1;
    QAction* Stayontop1;
};

// Registers the window for creation by name ("Tfrmprofiling").
void RegisterProfilingForm();
