// The administration's edit forms over data modules bound by name: the
// document properties of a catalogue row (TFrm_Documents, over DMReporting),
// activities (TFrmActivities) and departments (TFrmAfdeling), both over the
// program's DMWorkFlowDocumentRights, whose datasets they find by the names
// below. A module that does not live when the form is made leaves the form
// empty.
#pragma once

#include "Frm_KorVane.h"

#include <cstdint>
#include <string>

class QFormLayout;
class QPushButton;
class TwobDBButtonEdit;
class TwobDBEdit;
class TwobDBLookupCombo;
class TwobDBRadioGroup;

// The names the forms bind by.
constexpr const char* WorkFlowRightsModule = "DMWorkFlowDocumentRights";
constexpr const char* ActivitiesSource = "DsActivities";        // ACT_ID, ACT_NAME
constexpr const char* DepartmentsSource = "DsDepartments";      // DP_ID, DP_NEW_DESCR, DP_TYPE, DP_LEVEL
constexpr const char* DepartmentKindsSource = "DsDepartmentKinds";  // DS_VALUE, DS_DESCRIPTION
constexpr const char* ReportingModule = "DMReporting";
constexpr const char* ReportsSource = "DsReports";

// A TFrmKorVane with a form layout of bound controls and OK and Cancel below.
class TAdminEditForm : public TFrmKorVane {
    Q_OBJECT
public:
    explicit TAdminEditForm(QWidget* Owner = nullptr);
    // Binds the controls by their names.
    void FormCreate() override;

    QPushButton* btnOk;
    QPushButton* btnCancel;

protected:
    // An edit bound to Field of Module's Source, in a row labelled Caption
    // (hidden when Caption is null).
    TwobDBEdit* AddEdit(const char* Name, const char* Caption, const char* Module, const char* Source,
                        const char* Field);
    QFormLayout* Rows() const { return FRows; }

private:
    QFormLayout* FRows;
};

class TFrm_Documents : public TAdminEditForm {
    Q_OBJECT
public:
    explicit TFrm_Documents(QWidget* Owner = nullptr);
    // The document group's button (also F3): the reporting module's
    // SelectDocumentGroup.
    void DBCDebiteurButtonClick();

    TwobDBEdit* DBEditDescription;
    TwobDBEdit* DBEditDocumentClass;
    TwobDBEdit* DBEditDocRefNr;
    TwobDBRadioGroup* DBRadioProcessAuto;
    TwobDBLookupCombo* DBLookupFrom;
    TwobDBLookupCombo* DBLookupTo;
    TwobDBEdit* DBEditOwnerOf;
    TwobDBEdit* DBEditId;
    TwobDBButtonEdit* DBCDebiteur;
};

class TFrmActivities : public TAdminEditForm {
    Q_OBJECT
public:
    explicit TFrmActivities(QWidget* Owner = nullptr);
    TwobDBEdit* DBEditACT_ID;
    TwobDBEdit* DBEditACT_NAME;
};

class TFrmAfdeling : public TAdminEditForm {
    Q_OBJECT
public:
    explicit TFrmAfdeling(QWidget* Owner = nullptr);
    TwobDBEdit* DBEditDP_NEW_DESCR;
    TwobDBLookupCombo* DBLookupDP_TYPE;
    TwobDBEdit* DBEditDP_LEVEL;
};

// The refusal of Text, typed into the field Caption, when it is longer than
// the Bytes its column holds. The administration's columns hold bytes
// (character set NONE) and new text is UTF-8: a plain text takes a byte per
// character and is counted in characters; a text with a letter of more bytes
// (an accent, the euro sign) is counted in bytes, and the refusal says why.
std::string FieldTooLong(const std::string& Caption, const std::string& Text, int32_t Bytes);

// Registers the four forms (with TFrmUsers) by class name.
void RegisterAdminForms();
void UnregisterAdminForms();
