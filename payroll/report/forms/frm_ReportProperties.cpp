/*
 * Edits a designed report's catalogue properties in an OK/Cancel form: name, sort position, tab,
 * filter, sort order, options, file name and, for one owner module class, an owning report. The
 * tab and the owner are chosen with two TwobSelection pickers that the form creates and frees
 * itself. Their queries use Kind and OwnName, so callers set those before the buttons are used.
 * The picked tab's id stays in TabId (-1 for none) while the edit shows its description, and
 * GetOwner answers the owner only when Owned By is ticked.
 */
#include "frm_ReportProperties.h"

#include "SlotGuard.h"

#include "Component.h"
#include "SysUtils.h"
#include "UniKv.h"
#include "un_wobSelection.h"
#include "un_wobSelectionForm.h"

#include <QAction>
#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStyle>

namespace {

QString Q(const std::string& Text)
{
    return QString::fromStdString(Text);
}

// A picker without a filter field, 300 by 400, on the KorVane database; the caller owns it and
// releases it with rtl::Free.
TwobSelection* NewSelection(const char* Name)
{
    auto* selection = rtl::New<TwobSelection>();
    selection->SetName(Name);
    selection->Title = "Select a tab";
    selection->OkCaption = "&Ok";
    selection->CancelCaption = "&Cancel";
    selection->FormSettings.Width = 300;
    selection->FormSettings.Height = 400;
    selection->SetShowFilter(false);
    selection->Query()->SetDatabaseName("KorVane");
    return selection;
}

// Key marks the column whose value identifies the picked row. The column is returned so the caller
// can set more, such as Sorted.
TwobSelectionColumn* AddColumn(TwobSelection* Selection, const char* Name, const char* Caption, bool Key)
{
    TwobSelectionColumn* column = Selection->Columns()->Add();
    column->ColumnName = Name;
    column->Caption = Caption;
    column->SelectionColumn = true;
    if (Key)
        column->SetKeyField(true);
    return column;
}

// A trailing action inside the edit serves as its ellipsis button; it is returned so it can be
// connected and hidden.
QAction* AddEllipsis(QLineEdit* Edit)
{
    QAction* button = Edit->addAction(Edit->style()->standardIcon(QStyle::SP_FileDialogDetailedView),
                                      QLineEdit::TrailingPosition);
    button->setText(QStringLiteral("..."));
    return button;
}

QPlainTextEdit* Memo(QWidget* Parent, const char* Name)
{
    auto* memo = new QPlainTextEdit(Parent);
    memo->setObjectName(Name);
    memo->setFixedHeight(54);
    return memo;
}

}  // namespace

TfrmReportProperties::TfrmReportProperties(rtl::TComponent* OwnerModule, QWidget* Parent)
    : TFrmKorvaneOkCancel(Parent), selTabs(NewSelection("selTabs")), selOwner(NewSelection("selOwner"))
{
    setObjectName("frmReportProperties");
    setWindowTitle("Report properties");
    btnCancel->setText("Cancel");

    auto* form = new QFormLayout(Content());
    edtName = new QLineEdit(Content());
    edtName->setObjectName("edtName");
    form->addRow("Name", edtName);
    edtSequence = new QLineEdit("0", Content());
    edtSequence->setObjectName("edtSequence");
    // Only digits are accepted, so the sort position cannot be negative.
    edtSequence->setValidator(new QRegularExpressionValidator(QRegularExpression("\\d+"), edtSequence));
    edtSequence->setAlignment(Qt::AlignRight);
    form->addRow("Sortorder", edtSequence);

    auto* tabRow = new QHBoxLayout;
    edtTab = new QLineEdit(Content());
    edtTab->setObjectName("edtTab");
    // Read-only while the tab is picked from the catalogue; the filter installed here clears it on
    // Alt+Backspace.
    edtTab->setReadOnly(true);
    edtTab->installEventFilter(this);
    edtTabButton = AddEllipsis(edtTab);
    chkNewTab = new QCheckBox("New", Content());
    chkNewTab->setObjectName("chkNewTab");
    tabRow->addWidget(edtTab);
    tabRow->addWidget(chkNewTab);
    form->addRow("Tab", tabRow);

    cxFilter = Memo(Content(), "cxFilter");
    form->addRow("Filter", cxFilter);
    cxSortOrder = Memo(Content(), "cxSortOrder");
    form->addRow("Sortorder", cxSortOrder);
    cxOptions = Memo(Content(), "cxOptions");
    form->addRow("Options", cxOptions);
    edtFileName = new QLineEdit(Content());
    edtFileName->setObjectName("edtFileName");
    edtFileName->setReadOnly(true);
    form->addRow("Report file name", edtFileName);

    cbxOwnedBy = new QCheckBox("Owned By", Content());
    cbxOwnedBy->setObjectName("cbxOwnedBy");
    edtOwner = new QLineEdit(Content());
    edtOwner->setObjectName("edtOwner");
    edtOwner->setReadOnly(true);
    edtOwner->setEnabled(false);
    edtOwnerButton = AddEllipsis(edtOwner);
    form->addRow(cbxOwnedBy, edtOwner);

    // A null OwnerModule hides the owner row.
    FShowOwner = OwnerModule && rtl::SameText(OwnerModule->ClassName(), "TdmKvIllnessReport");
    cbxOwnedBy->setVisible(FShowOwner);
    edtOwner->setVisible(FShowOwner);

    AddColumn(selTabs, "DS_VALUE", "ID", true);
    AddColumn(selTabs, "DS_DESCRIPTION", "Description", false)->Sorted = true;
    AddColumn(selOwner, "WFD_DESCRIPTION", "WFD_DESCRIPTION", true);

    gui::GuardedConnect(chkNewTab, &QCheckBox::toggled, this, [this](bool Checked) {
        // A new tab is typed; an existing one is picked.
        edtTabButton->setVisible(!Checked);
        edtTab->setReadOnly(!Checked);
    });
    gui::GuardedConnect(cbxOwnedBy, &QCheckBox::toggled, this, [this](bool Checked) { edtOwner->setEnabled(Checked); });
    // A database error of a selection reaches the message seam; the dialog stays.
    gui::GuardedConnect(edtTabButton, &QAction::triggered, this, [this] { edtTabButtonClick(); });
    gui::GuardedConnect(edtOwnerButton, &QAction::triggered, this, [this] { edtOwnerButtonClick(); });
    resize(520, 560);
}

TfrmReportProperties::~TfrmReportProperties()
{
    // Freed in reverse order of creation, since the form owns both pickers.
    rtl::Free(selOwner);
    rtl::Free(selTabs);
}

void TfrmReportProperties::FormCreate()
{
    TFrmKorvaneOkCancel::FormCreate();
    SetHtml("Report properties", "The properties of a report.");
}

void TfrmReportProperties::SetOwnName(const std::string& Value)
{
    OwnName = Value;
    edtName->setText(Q(Value));
}

void TfrmReportProperties::SetOwner(const std::string& Value)
{
    // An empty value leaves Owned By as it was, so this call can tick it but never untick it.
    if (Value.empty())
        return;
    cbxOwnedBy->setChecked(true);
    edtOwner->setText(Q(Value));
}

std::string TfrmReportProperties::GetOwner() const
{
    // The edit shows the owner set by the caller or the one picked since.
    if (!cbxOwnedBy->isChecked() || edtOwner->text().isEmpty())
        return {};
    return edtOwner->text().toStdString();
}

bool TfrmReportProperties::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == edtTab && Event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(Event);
        // Only Alt on its own counts; with another modifier as well, the key goes on to the base
        // filter.
        if (key->key() == Qt::Key_Backspace && key->modifiers() == Qt::AltModifier) {
            edtTab->clear();
            TabId = -1;
            // Consumed, so the read-only edit never sees the key.
            return true;
        }
    }
    return TFrmKorvaneOkCancel::eventFilter(Watched, Event);
}

void TfrmReportProperties::edtTabButtonClick()
{
    // Closed before its SQL is replaced.
    selTabs->SetActive(false);
    // Kind is an int and enters the text as digits only. The query lists tabs already used by
    // reports of this group that have no owner.
    selTabs->Query()->SetSQL("select distinct(DS_VALUE),DS_DESCRIPTION from TBL_WORKFLOW_DESC\n"
                             "inner join TBL_DESCRIPTIONS on (WFD_GROUP = DS_VALUE and DS_GROUP = \"RPTAB\")\n"
                             "where (WFD_KIND = " +
                             std::to_string(Kind) + ") and (wfd_owned_by is null)");
    // The current tab, when one is set, is preselected.
    if (TabId >= 0)
        selTabs->SetSelectedValue("DS_VALUE", std::to_string(TabId));
    if (selTabs->Execute(true) != wobMrOk)
        return;
    std::string value, description;
    selTabs->GetSelectedValue("DS_VALUE", value);
    selTabs->GetSelectedValue("DS_DESCRIPTION", description);
    int32_t id = -1;
    // A value that is not an integer leaves TabId and the edit as they were.
    if (!rtl::TryStrToInt(value, id))
        return;
    TabId = id;
    edtTab->setText(Q(description));
    edtTab->setFocus();
}

void TfrmReportProperties::edtOwnerButtonClick()
{
    selOwner->SetActive(false);
    TUniKvQuery* query = selOwner->Query();
    query->SetDatabaseName("Korvane");
    // The report's own name is a parameter: a name with a quote stays a name.
    query->SetSQL("select wfd_description from tbl_workflow_desc where (wfd_kind=:KIND) "
                  "and (wfd_owned_by is null) and (wfd_description <> :OWNNAME)");
    // Limited to reports of the same group that have no owner, other than this report itself, so a
    // report is never its own owner.
    query->ParamByName("KIND")->SetValue(Kind);
    query->ParamByName("OWNNAME")->SetValue(OwnName);
    // Preselects the owner shown now, if any.
    selOwner->SetSelectedValue("WFD_DESCRIPTION", edtOwner->text().toStdString());
    // A cancelled picker keeps the current owner.
    if (selOwner->Execute(true) != wobMrOk)
        return;
    std::string owner;
    selOwner->GetSelectedValue("WFD_DESCRIPTION", owner);
    edtOwner->setText(Q(owner));
}
