// The catalogue properties of a designed report: name, position, tab, filter,
// sort order, options and, for absence reports, the owning report. The tab
// and the owner are picked from the catalogue with two selection components;
// the report group (Kind) and the report's own name (OwnName) limit what they
// offer.
#pragma once

#include "Frm_KorVaneOkCancel.h"

#include <cstdint>
#include <string>

class QCheckBox;
class QAction;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class TwobSelection;
namespace rtl {
class TComponent;
}

class TfrmReportProperties : public TFrmKorvaneOkCancel {
    Q_OBJECT
public:
    // OwnerModule: the data module that opens the dialog; "Owned By" and the
    // owner edit show only for an owner of class TdmKvIllnessReport.
    explicit TfrmReportProperties(rtl::TComponent* OwnerModule, QWidget* Parent = nullptr);
    ~TfrmReportProperties() override;

    void FormCreate() override;

    void SetKind(int32_t Value) { Kind = Value; }
    // Stores the report's name and shows it.
    void SetOwnName(const std::string& Value);
    // A non-empty owner ticks "Owned By" and shows the owner.
    void SetOwner(const std::string& Value);
    // The owner when "Owned By" is ticked and one is shown; else empty.
    std::string GetOwner() const;

    // The tab button: lets the user pick a tab used by the group's own reports.
    void edtTabButtonClick();
    // The owner button: lets the user pick a report of the group without owner.
    void edtOwnerButtonClick();

    int32_t TabId = -1;  // -1: none
    int32_t Kind = 0;
    std::string OwnName;

    QLineEdit* edtName;
    QLineEdit* edtSequence;
    QLineEdit* edtTab;
    QAction* edtTabButton;
    QCheckBox* chkNewTab;
    QPlainTextEdit* cxFilter;
    QPlainTextEdit* cxSortOrder;
    QPlainTextEdit* cxOptions;
    QLineEdit* edtFileName;
    QCheckBox* cbxOwnedBy;
    QLineEdit* edtOwner;
    QAction* edtOwnerButton;
    TwobSelection* selTabs;
    TwobSelection* selOwner;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    bool FShowOwner = false;
};
