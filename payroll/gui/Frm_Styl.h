// The style picker: a list of the registered grid style names with an "Ok" and
// a "Cancel" panel.
#pragma once

#include "Frm_KorVane.h"

#include <string>

class QListWidget;
class QFrame;
class QPushButton;

class TFrmStyl : public TFrmKorVane {
    Q_OBJECT
public:
    explicit TFrmStyl(QWidget* Owner = nullptr);

    void FormCreate() override;
    // The selected name; empty when none is selected.
    std::string SelectedStyle() const;
    void SelectStyle(const std::string& Name);

    QListWidget* Stylnames;
    QFrame* Panel1;
    QPushButton* PnlOk;
    QPushButton* PnlCancel;
};
