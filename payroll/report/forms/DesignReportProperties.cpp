/*
 * Runs the report properties dialog for one catalogue entry: the current row of the module's
 * kbmReports table when Existing is true, otherwise the module's pending New* values for a report
 * still to be created. After OK, the dialog's values are read back and normalised. A new report
 * only updates the New* members. An existing one is stored through SaveCatalogueEntry and then
 * mirrored into the memory table's current row with Edit and Post. The function returns true only
 * when the dialog was accepted.
 */
#include "DesignReportProperties.h"

#include "DMKVDesignReport.h"
#include "Fields.h"
#include "KvMemTable.h"
#include "SysUtils.h"
#include "frm_ReportProperties.h"

#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <memory>

namespace {

QString Q(const std::string& Text)
{
    return QString::fromStdString(Text);
}

std::string Str(const QString& Text)
{
    return Text.toStdString();
}

std::string FieldText(db::TDataSet& Rows, const char* Name)
{
    db::TField* field = Rows.FieldByName(Name);
    // A null field reads as an empty string, matching how the save clears the owner when it is
    // empty.
    return field->IsNull() ? std::string() : field->AsString();
}

}  // namespace

bool RunDesignReportProperties(TDMKVDesignReport& Module, bool Existing)
{
    TKvkbmMemTable* rows = Module.kbmReports();
    // Editing needs an open table with at least one row, since the current row is the entry shown
    // and overwritten.
    if (Existing && (!rows->Active() || rows->RecordCount() == 0))
        return false;
    // The DestroyForm deleter frees the dialog on every return path, the cancel path included.
    std::unique_ptr<TfrmReportProperties, void (*)(TFrmKorVane*)> dialog(CreateForm<TfrmReportProperties>(&Module),
                                                                           DestroyForm);
    dialog->SetKind(Module.Kind);
    if (Existing) {
        dialog->SetOwnName(FieldText(*rows, "DESCRIPTION"));
        dialog->edtSequence->setText(QString::number(rows->FieldByName("REPORTORDER")->AsInteger()));
        int32_t tab = -1;
        // TABID is held as text; an empty or non-numeric value becomes -1, the dialog's no-tab
        // value, as does a new report's NewTabId of 0 or less.
        dialog->TabId = rtl::TryStrToInt(FieldText(*rows, "TABID"), tab) ? tab : -1;
        dialog->edtTab->setText(Q(FieldText(*rows, "TAB")));
        dialog->cxFilter->setPlainText(Q(FieldText(*rows, "RFILTER")));
        dialog->cxSortOrder->setPlainText(Q(FieldText(*rows, "SORTORDER")));
        dialog->cxOptions->setPlainText(Q(FieldText(*rows, "PARAMS")));
        dialog->edtFileName->setText(Q(FieldText(*rows, "WFD_NAME")));
        dialog->SetOwner(FieldText(*rows, "wfd_owned_by"));
    } else {
        dialog->SetOwnName(Module.NewTitle);
        dialog->edtSequence->setText(QString::number(Module.NewReportOrder));
        dialog->TabId = Module.NewTabId > 0 ? Module.NewTabId : -1;
        dialog->cxFilter->setPlainText(Q(Module.NewFilter));
        dialog->cxSortOrder->setPlainText(Q(Module.NewSortOrder));
        dialog->cxOptions->setPlainText(Q(Module.NewParams));
    }
    if (dialog->ShowModal() != QDialog::Accepted)
        return false;

    const std::string name = Str(dialog->edtName->text());
    int32_t order = 0;
    // A sequence that is not a whole number is saved as 0.
    if (!rtl::TryStrToInt(Str(dialog->edtSequence->text()), order))
        order = 0;
    std::string tabCaption = Str(dialog->edtTab->text());
    int32_t tabId = dialog->TabId;
    // A new tab is stored only when the box is ticked and the caption is not blank; its id then
    // replaces the dialog's tab.
    if (dialog->chkNewTab->isChecked() && !rtl::Trim(tabCaption).empty())
        tabId = Module.StoreNewTab(tabCaption);
    const std::string filter = Str(dialog->cxFilter->toPlainText());
    const std::string sortOrder = Str(dialog->cxSortOrder->toPlainText());
    const std::string options = Str(dialog->cxOptions->toPlainText());
    if (!Existing) {
        Module.NewTitle = name;
        Module.NewReportOrder = order;
        Module.NewTabId = tabId > 0 ? tabId : 0;
        Module.NewFilter = filter;
        Module.NewSortOrder = sortOrder;
        Module.NewParams = options;
        return true;
    }
    const std::string owner = dialog->GetOwner();
    // The catalogue is saved before the memory row is edited, so a save that throws leaves the row
    // unchanged.
    Module.SaveCatalogueEntry(rows->FieldByName("ID")->AsInteger(), tabId, order, name, filter, sortOrder, options,
                              owner);
    rows->Edit();
    rows->FieldByName("DESCRIPTION")->SetAsString(name);
    rows->FieldByName("REPORTORDER")->SetAsInteger(order);
    // Only a positive tab id is written; otherwise TABID and TAB are cleared together, just as a
    // new report's NewTabId becomes 0.
    if (tabId > 0) {
        rows->FieldByName("TABID")->SetAsString(std::to_string(tabId));
        rows->FieldByName("TAB")->SetAsString(tabCaption);
    } else {
        rows->FieldByName("TABID")->Clear();
        rows->FieldByName("TAB")->Clear();
    }
    rows->FieldByName("RFILTER")->SetAsString(filter);
    rows->FieldByName("SORTORDER")->SetAsString(sortOrder);
    rows->FieldByName("PARAMS")->SetAsString(options);
    if (owner.empty())
        rows->FieldByName("wfd_owned_by")->Clear();
    else
        rows->FieldByName("wfd_owned_by")->SetAsString(owner);
    rows->Post();
    return true;
}
