/*
 * Builds the administration's edit forms in code and registers them by class name. TAdminEditForm
 * lays out a column of labelled rows above an Ok and Cancel pair. Each subclass constructor adds
 * its controls through AddEdit or the Lookup helper, binding each one to a module name, a
 * data-source name and a field. Those names are only resolved when FormCreate calls
 * BindDataControls. The document form's group button checks, at click time, that a "DG" selection
 * is registered and that the reporting module lives, then hands over to that module. FieldTooLong
 * builds the length refusal that the users form shows.
 */
#include "AdminForms.h"

#include "DM_Reporting.h"
#include "Frm_Users.h"
#include "GuiText.h"
#include "KvMessages.h"
#include "KvSession.h"
#include "LispSelection.h"
#include "MessageSeam.h"
#include "SlotGuard.h"
#include "SysUtils.h"
#include "wobDBControls.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Makes a lookup combo that stores into Field of Module's Source the Key of the row chosen from
// ListModule's ListSource, showing that row's Shown field. Like every binding here it holds names
// only, resolved when FormCreate binds. The caller places the combo in a row or hides it.
TwobDBLookupCombo* Lookup(QWidget* Parent, const char* Name, const char* Module, const char* Source,
                          const char* Field, const char* ListModule, const char* ListSource, const char* Key,
                          const char* Shown)
{
    auto* combo = new TwobDBLookupCombo(Parent);
    combo->setObjectName(Name);
    combo->SetBinding({Module, Source, Field});
    combo->ListModuleName = ListModule;
    combo->ListSourceName = ListSource;
    combo->KeyField = Key;
    combo->ListField = Shown;
    return combo;
}

}  // namespace

// ---------------------------------------------------------------- TAdminEditForm

TAdminEditForm::TAdminEditForm(QWidget* Owner) : TFrmKorVane(Owner)
{
    // The rows' layout sits above a stretch, so extra height opens below the fields. The buttons
    // follow with a stretch before them, so they sit at the right.
    auto* layout = new QVBoxLayout(this);
    FRows = new QFormLayout;
    layout->addLayout(FRows);
    layout->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnOk = new QPushButton("Ok", this);
    btnOk->setObjectName("btnOk");
    // Ok is the dialog's default button. Its click accepts and Cancel's rejects, connected through
    // gui::GuardedConnect like the other handlers of these forms.
    btnOk->setDefault(true);
    btnCancel = new QPushButton("Annuleren", this);
    btnCancel->setObjectName("btnCancel");
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    gui::GuardedConnect(btnOk, &QPushButton::clicked, this, [this] { accept(); });
    gui::GuardedConnect(btnCancel, &QPushButton::clicked, this, [this] { reject(); });
}

void TAdminEditForm::FormCreate()
{
    // The base's creation runs first, then the controls are bound by the names given in the
    // constructors. A module that does not live at that moment leaves them unbound: the tests see
    // an empty edit with no data source.
    TFrmKorVane::FormCreate();
    BindDataControls(this);
}

TwobDBEdit* TAdminEditForm::AddEdit(const char* Name, const char* Caption, const char* Module, const char* Source,
                                    const char* Field)
{
    auto* edit = new TwobDBEdit(this);
    edit->setObjectName(Name);
    edit->SetBinding({Module, Source, Field});
    // Without a Caption the edit is hidden and gets no row, yet it stays bound. The document
    // form's owner and id edits and the department's level edit use this.
    if (Caption)
        FRows->addRow(Caption, edit);
    else
        edit->hide();
    return edit;
}

// ---------------------------------------------------------------- TFrm_Documents

TFrm_Documents::TFrm_Documents(QWidget* Owner) : TAdminEditForm(Owner)
{
    setObjectName("Frm_Documents");
    setWindowTitle("Document eigenschappen");
    DBEditDescription = AddEdit("DBEditDescription", "Omschrijving", ReportingModule, ReportsSource, "wfd_description");
    DBEditDocumentClass = AddEdit("DBEditDocumentClass", "Document klasse", ReportingModule, ReportsSource,
                                  "documentclass");
    DBEditDocRefNr = AddEdit("DBEditDocRefNr", "Intern referentienummer", ReportingModule, ReportsSource,
                             "wfd_docrefnr");
    DBRadioProcessAuto = new TwobDBRadioGroup(this);
    DBRadioProcessAuto->setObjectName("DBRadioProcessAuto");
    DBRadioProcessAuto->setTitle("Verwerking");
    DBRadioProcessAuto->SetBinding({ReportingModule, ReportsSource, "wfd_processauto"});
    // The group stores "1" for Automatisch and "2" for Anders in wfd_processauto. A stored 2
    // therefore selects the second item, index 1.
    DBRadioProcessAuto->SetItems({"Automatisch", "Anders"}, {"1", "2"});
    Rows()->addRow(DBRadioProcessAuto);
    // Both department lookups store a DP_ID of the rights module's departments and show its
    // DP_NEW_DESCR. They are made here and given their rows below.
    DBLookupFrom = Lookup(this, "DBLookupFrom", ReportingModule, ReportsSource, "wfd_from",
                          WorkFlowRightsModule, DepartmentsSource, "DP_ID",
                          "DP_NEW_DESCR");
    DBLookupTo = Lookup(this, "DBLookupTo", ReportingModule, ReportsSource, "wfd_to",
                        WorkFlowRightsModule, DepartmentsSource, "DP_ID",
                        "DP_NEW_DESCR");
    Rows()->addRow("Van afdeling", DBLookupFrom);
    Rows()->addRow("Naar afdeling", DBLookupTo);
    DBEditOwnerOf = AddEdit("DBEditOwnerOf", nullptr, ReportingModule, ReportsSource, "wfd_owner_of");
    DBEditId = AddEdit("DBEditId", nullptr, ReportingModule, ReportsSource, "wfd_id");
    DBCDebiteur = new TwobDBButtonEdit(this);
    DBCDebiteur->setObjectName("DBCDebiteur");
    DBCDebiteur->SetBinding({ReportingModule, ReportsSource, "DocumentGroup"});
    // The document group cannot be typed into; its value changes only through the button handler.
    // The edit shows the DocumentGroup field of the current report row.
    DBCDebiteur->SetDirectInput(false);
    DBCDebiteur->OnButtonClick = [this] { DBCDebiteurButtonClick(); };
    Rows()->addRow("Documentgroep", DBCDebiteur);
    resize(460, 380);
}

void TFrm_Documents::DBCDebiteurButtonClick()
{
    // Without a registered document-group selection, or without the reporting
    // data module, the button says so instead of doing nothing.
    if (!SelectionForms().Find("DG")) {
        rtl::ShowMessageOfKind(rtl::TMsgDlgType::mtInformation,
                               TranslateText("Er is geen selectie voor documentgroepen geregistreerd."));
        return;
    }
    // The module is looked up by name at each click, so the form does not depend on whether the
    // reporting module existed when it was made. The "DG" check above comes first, so with neither
    // present only that message appears.
    rtl::TComponent* module = FindDataModule(ReportingModule);
    if (!rtl::Is<TDMReporting>(module)) {
        rtl::ShowMessageOfKind(rtl::TMsgDlgType::mtInformation,
                               TranslateText("De documenten zijn niet geopend; er is geen documentgroep te kiezen."));
        return;
    }
    // SelectDocumentGroup runs the selection and writes the chosen group into the current report
    // row. In the tests WFD_KIND goes from 3 to 7 and the edit then shows the new group's text.
    rtl::As<TDMReporting>(module)->SelectDocumentGroup();
}

// ---------------------------------------------------------------- TFrmActivities and TFrmAfdeling

TFrmActivities::TFrmActivities(QWidget* Owner) : TAdminEditForm(Owner)
{
    setObjectName("FrmActivities");
    setWindowTitle("Activiteiten");
    // Two edits over the rights module's activities: the number in ACT_ID and the name in
    // ACT_NAME.
    DBEditACT_ID = AddEdit("DBEditACT_ID", "Nummer", WorkFlowRightsModule, ActivitiesSource, "ACT_ID");
    DBEditACT_NAME = AddEdit("DBEditACT_NAME", "Naam", WorkFlowRightsModule, ActivitiesSource, "ACT_NAME");
    resize(380, 160);
}

TFrmAfdeling::TFrmAfdeling(QWidget* Owner) : TAdminEditForm(Owner)
{
    setObjectName("FrmAfdeling");
    setWindowTitle("Afdeling");
    DBEditDP_NEW_DESCR =
        AddEdit("DBEditDP_NEW_DESCR", "Groepsnaam", WorkFlowRightsModule, DepartmentsSource, "DP_NEW_DESCR");
    // The department-kind lookup is bound but gets no row. It resolves DP_TYPE against the kinds
    // (a DP_TYPE of 2 shows "Afdeling") while the clerk cannot change it.
    DBLookupDP_TYPE = Lookup(this, "DBLookupDP_TYPE", WorkFlowRightsModule, DepartmentsSource, "DP_TYPE",
                             WorkFlowRightsModule, DepartmentKindsSource, "DS_VALUE", "DS_DESCRIPTION");
    DBLookupDP_TYPE->hide();
    DBEditDP_LEVEL = AddEdit("DBEditDP_LEVEL", nullptr, WorkFlowRightsModule, DepartmentsSource, "DP_LEVEL");
    resize(380, 140);
}

std::string FieldTooLong(const std::string& Caption, const std::string& Text, int32_t Bytes)
{
    // A text counts as plain when every byte is below 0x80, so bytes and characters coincide.
    // Example: caption Voornaam, 60 ASCII letters, Bytes 50 gives the characters message with 50
    // and 60. "René" in UTF-8 (5 bytes) against a limit of 4 gives the bytes message with 4 and 5.
    const bool plain =
        std::all_of(Text.begin(), Text.end(), [](char C) { return static_cast<unsigned char>(C) < 0x80; });
    // The values fill the placeholders in order: the caption, the column's limit, then the text's
    // byte count.
    return rtl::Format(TranslateText(plain ? "Het veld %s is te lang: het kan %d tekens bevatten en de tekst telt "
                                             "er %d. Maak de tekst korter."
                                           : "Het veld %s is te lang: het kan %d bytes bevatten en de tekst telt er "
                                             "%d (een letter met een accent telt voor 2 bytes of meer). Maak de "
                                             "tekst korter."),
                       {Caption, Bytes, static_cast<int32_t>(Text.size())});
}

// ---------------------------------------------------------------- registration

namespace {
// Must name the same classes that RegisterAdminForms registers, since UnregisterAdminForms removes
// exactly these.
const char* const FormClasses[] = {"TFrmUsers", "TFrm_Documents", "TFrmActivities", "TFrmAfdeling"};
}

void RegisterAdminForms()
{
    // Each factory makes its form through CreateForm with the owner it is given.
    RegisterFormClass("TFrmUsers", [](QWidget* Owner) { return CreateForm<TFrmUsers>(Owner); });
    RegisterFormClass("TFrm_Documents", [](QWidget* Owner) { return CreateForm<TFrm_Documents>(Owner); });
    RegisterFormClass("TFrmActivities", [](QWidget* Owner) { return CreateForm<TFrmActivities>(Owner); });
    RegisterFormClass("TFrmAfdeling", [](QWidget* Owner) { return CreateForm<TFrmAfdeling>(Owner); });
}

void UnregisterAdminForms()
{
    for (const char* name : FormClasses)
        UnregisterFormClass(name);
}
