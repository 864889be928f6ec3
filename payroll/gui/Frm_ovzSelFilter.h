// One selection filter of the report overview: a label that says whether the
// selection is all or adjusted, and a button that opens or closes the filter's
// selection panel on the owner form.
#pragma once

#include "Frm_KorVane.h"

#include <string>

class QLabel;
class QPushButton;

class TFrmovzSelFilter : public TFrmKorVane {
    Q_OBJECT
public:
    explicit TFrmovzSelFilter(QWidget* Owner = nullptr);

    // The label: "Selectie aangepast" when adjusted, else "Alle <name>"
    // (translated); the buttons show the translated name.
    void SetFilterName(const std::string& Name);
    const std::string& FilterName() const { return FFilterName; }
    void SetAdjusted(bool Value);
    bool Adjusted() const { return FAdjusted; }
    // Opens the panel, or closes it when it is open (a call on the owner form).
    void BtnSelectieClick();
    // 0 closed, 2 open, 1 while closing.
    int ToggleState() const { return FToggle; }
    // The owner form opened or closed this panel's selection itself (a run,
    // an unticked report, a failed opening): the next click follows.
    void SetOpen(bool Open) { FToggle = Open ? 2 : 0; }
    // Both buttons take Enabled.
    void SetButtonsEnabled(bool Enabled);

    QLabel* lblSelFilter;
    QPushButton* BtnSelectie;
    QPushButton* BtnSelectieAangepast;

private:
    bool FAdjusted = false;
    std::string FFilterName;
    int FToggle = 0;
};
