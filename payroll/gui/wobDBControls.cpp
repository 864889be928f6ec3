/*
 * Runs the field-bound controls. Each control owns a TwobFieldLink whose data-link notifications
 * call back into it. Opening, closing and scrolling the dataset, and changes to the record or the
 * bound field, re-show the value through Refresh and the subclass's ShowField. When the record is
 * posted, the link's UpdateData writes through WriteField only if UserChanged set the Modified
 * flag. FShowing blocks re-entry: while a value is being shown, or the dataset is being put into
 * edit state, the notifications and signals this causes are ignored. Binding by name uses a
 * module's data source directly, or wraps a dataset in a data source the control owns.
 */
#include "wobDBControls.h"

#include "DataSet.h"
#include "Fields.h"
#include "Handles.h"
#include "KvSession.h"
#include "SlotGuard.h"

#include <QAction>
#include <QButtonGroup>
#include <QKeyEvent>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QVBoxLayout>

namespace {
// The most rows a lookup combo lists.
constexpr int32_t MaxLookupRows = 10000;

// Component as a T when it is one (the class metadata decides); nil otherwise.
template <class T>
T* ComponentAs(rtl::TComponent* Component)
{
    return rtl::Is<T>(Component) ? rtl::As<T>(Component) : nullptr;
}

db::TDataSet* AsDataSet(rtl::TComponent* Component)
{
    return ComponentAs<db::TDataSet>(Component);
}

QString Q(const std::string& Text)
{
    return QString::fromStdString(Text);
}
}  // namespace

// ---------------------------------------------------------------- the link

class TwobFieldLink : public db::TDataLink {
public:
    explicit TwobFieldLink(TwobDBControl& Control) : FControl(Control) {}

protected:
    void ActiveChanged() override { FControl.Refresh(); }
    void DataSetChanged() override { FControl.Refresh(); }
    void DataSetScrolled() override { FControl.Refresh(); }
    void RecordChanged(db::TField* Field) override
    {
        // A null Field means the whole record changed. A change to another field leaves the shown
        // value alone.
        if (!Field || Field == FControl.Field())
            FControl.Refresh();
    }
    // Entering or leaving edit state does not re-show the field, so what the user typed stays.
    void EditingChanged() override {}
    void UpdateData() override { FControl.UpdateData(); }

private:
    TwobDBControl& FControl;
};

// A data source of a control's own over a dataset it does not own.
class TwobListWatch {
public:
    TwobListWatch() : FSource(rtl::New<db::TDataSource>()) {}
    db::TDataSource* Source() const { return FSource.Get(); }

private:
    rtl::Owned<db::TDataSource> FSource;
};

// ---------------------------------------------------------------- TwobDBControl

TwobDBControl::TwobDBControl() : FLink(std::make_unique<TwobFieldLink>(*this))
{
}

TwobDBControl::~TwobDBControl()
{
    // With FShowing set, Refresh returns at once, so the notification from detaching the link
    // cannot reach ShowField of the already-destroyed subclass.
    FShowing = true;  // the widget part is gone: nothing is shown any more
    FLink->SetDataSource(nullptr);
    // The own source is freed only after the link has let go of it.
    rtl::Free(FOwnSource);
}

db::TDataSource* TwobDBControl::DataSource() const
{
    // A control bound to a dataset reports no data source, because its source is its own internal
    // one.
    return FOwnSource ? nullptr : FLink->DataSource();
}

void TwobDBControl::SetDataSource(db::TDataSource* Value)
{
    // The link moves to the new source before the own source is freed, so it never points at a
    // freed source.
    FLink->SetDataSource(Value);
    if (FOwnSource) {
        rtl::Free(FOwnSource);
        FOwnSource = nullptr;
    }
    Refresh();
}

void TwobDBControl::SetDataSet(db::TDataSet* Value)
{
    if (!Value) {
        SetDataSource(nullptr);
        return;
    }
    if (!FOwnSource) {
        // The link is detached from an outside source before the own source is made. An existing
        // own source is reused and only pointed at the new dataset.
        FLink->SetDataSource(nullptr);
        FOwnSource = rtl::New<db::TDataSource>();
    }
    FOwnSource->SetDataSet(Value);
    FLink->SetDataSource(FOwnSource);
    Refresh();
}

void TwobDBControl::SetDataField(const std::string& Value)
{
    FBinding.FieldName = Value;
    Refresh();
}

void TwobDBControl::BindToModule(rtl::TComponent* Module)
{
    // No module or an empty SourceName leaves the control unbound. A data source is used directly
    // and a dataset gets the own source. Anything else, including a name that is not found,
    // unbinds the control.
    rtl::TComponent* source = Module && !FBinding.SourceName.empty() ? Module->FindComponent(FBinding.SourceName)
                                                                       : nullptr;
    if (auto* dataSource = ComponentAs<db::TDataSource>(source))
        SetDataSource(dataSource);
    else if (db::TDataSet* dataSet = AsDataSet(source))
        SetDataSet(dataSet);
    else
        SetDataSource(nullptr);
}

void TwobDBControl::Bind()
{
    BindToModule(FindDataModule(FBinding.DataModuleName));
}

db::TField* TwobDBControl::Field() const
{
    db::TDataSet* dataSet = FLink->DataSet();
    // An inactive link, no dataset or an empty field name gives nil, and ShowField then shows the
    // control empty.
    if (!FLink->Active() || !dataSet || FBinding.FieldName.empty())
        return nullptr;
    return dataSet->FindField(FBinding.FieldName);
}

void TwobDBControl::Refresh()
{
    // Calls made while a value is being shown are dropped. Clearing FModified discards any
    // unposted user change. The catch resets FShowing so that one failing ShowField does not block
    // later refreshes.
    if (FShowing)
        return;
    FShowing = true;
    FModified = false;
    try {
        ShowField(Field());
    } catch (...) {
        FShowing = false;
        throw;
    }
    FShowing = false;
}

bool TwobDBControl::UserChanged()
{
    // Changes caused by ShowField itself, or by Edit(), report true and do not mark the control
    // modified.
    if (FShowing)
        return true;
    db::TField* field = Field();
    db::TDataSet* dataSet = FLink->DataSet();
    // The user's change is undone by showing the field again.
    if (!field || field->ReadOnly() || !dataSet || !dataSet->CanModify()) {
        Refresh();
        return false;
    }
    // Edit() is called only when the dataset is not already editing or inserting.
    if (dataSet->State() != db::TDataSetState::dsEdit && dataSet->State() != db::TDataSetState::dsInsert) {
        FShowing = true;  // the edit state's notifications must not undo the user's change
        try {
            dataSet->Edit();
        } catch (...) {
            FShowing = false;
            Refresh();
            throw;
        }
        FShowing = false;
    }
    // The flag is set only after Edit() succeeded; if Edit() throws, the field is shown again and
    // nothing is marked.
    FModified = true;
    return true;
}

void TwobDBControl::UpdateData()
{
    // An untouched control writes nothing, so posting never overwrites the field with the shown
    // text.
    if (!FModified)
        return;
    if (db::TField* field = Field())
        WriteField(*field);
    // The flag is cleared even when the field is gone, so a stale change is never written later.
    FModified = false;
}

// ---------------------------------------------------------------- TwobDBEdit

TwobDBEdit::TwobDBEdit(QWidget* Parent) : QLineEdit(Parent)
{
    // textEdited comes only from user typing, not from setText in ShowField.
    gui::GuardedConnect(this, &QLineEdit::textEdited, this, [this] { UserChanged(); });
}

void TwobDBEdit::ShowField(db::TField* Field)
{
    setText(Field ? Q(Field->AsString()) : QString());
}

void TwobDBEdit::WriteField(db::TField& Field)
{
    Field.SetAsString(text().toStdString());
}

// ---------------------------------------------------------------- TwobDBButtonEdit

TwobDBButtonEdit::TwobDBButtonEdit(QWidget* Parent) : TwobDBEdit(Parent)
{
    FButton = addAction(style()->standardIcon(QStyle::SP_FileDialogDetailedView), QLineEdit::TrailingPosition);
    FButton->setText(QStringLiteral("..."));
    FButton->setToolTip(QStringLiteral("F3"));
    gui::GuardedConnect(FButton, &QAction::triggered, this, [this] {
        if (OnButtonClick)
            OnButtonClick();
    });
}

void TwobDBButtonEdit::SetDirectInput(bool Value)
{
    FDirectInput = Value;
    // Read-only stops typing, but the button handler can still set the text.
    setReadOnly(!Value);
}

void TwobDBButtonEdit::keyPressEvent(QKeyEvent* Event)
{
    // Only plain F3 presses the button; F3 with modifiers goes to the line edit.
    if (Event->key() == Qt::Key_F3 && Event->modifiers() == Qt::NoModifier) {
        FButton->trigger();
        Event->accept();
        return;
    }
    TwobDBEdit::keyPressEvent(Event);
}

// ---------------------------------------------------------------- TwobDBLookupCombo

TwobDBLookupCombo::TwobDBLookupCombo(QWidget* Parent) : QComboBox(Parent), FList(std::make_unique<TwobListWatch>())
{
    // activated comes only from a user choice, not from setCurrentIndex.
    gui::GuardedConnect(this, &QComboBox::activated, this, [this] { UserChanged(); });
}

TwobDBLookupCombo::~TwobDBLookupCombo() = default;

void TwobDBLookupCombo::SetListDataSet(db::TDataSet* Value)
{
    FList->Source()->SetDataSet(Value);
    Refresh();
}

db::TDataSet* TwobDBLookupCombo::ListDataSet() const
{
    return FList->Source()->DataSet();
}

void TwobDBLookupCombo::ReloadList()
{
    const QSignalBlocker blocker(this);
    clear();
    FKeys.clear();
    db::TDataSet* list = ListDataSet();
    // Items and keys are cleared first, so a missing or closed list dataset, or an unknown key or
    // list field, leaves the combo empty.
    if (!list || !list->Active())
        return;
    db::TField* key = list->FindField(KeyField);
    db::TField* shown = list->FindField(ListField);
    if (!key || !shown)
        return;
    // Entry i of the combo matches FKeys[i]. For example, a list of 25000 rows shows only its
    // first 10000.
    const int32_t rows = std::min(list->RecordCount(), MaxLookupRows);
    for (int32_t row = 0; row < rows; ++row) {
        FKeys.push_back(list->ViewFieldText(row, key, false));
        addItem(Q(list->ViewFieldText(row, shown, true)));
    }
}

void TwobDBLookupCombo::ShowField(db::TField* Field)
{
    // The list is read again on every show, so keys reflect the lookup dataset's current rows.
    ReloadList();
    const QSignalBlocker blocker(this);
    int index = -1;
    // Keys are compared as text. A null field, or a key not among the listed rows, selects no
    // entry (-1).
    if (Field && !Field->IsNull()) {
        const std::string key = Field->AsString();
        for (size_t i = 0; i < FKeys.size(); ++i)
            if (FKeys[i] == key) {
                index = static_cast<int>(i);
                break;
            }
    }
    setCurrentIndex(index);
}

void TwobDBLookupCombo::WriteField(db::TField& Field)
{
    const int index = currentIndex();
    // No selection, or an index past the keys, clears the field.
    if (index < 0 || static_cast<size_t>(index) >= FKeys.size())
        Field.Clear();
    else
        Field.SetAsString(FKeys[static_cast<size_t>(index)]);
}

void TwobDBLookupCombo::showPopup()
{
    // Refresh clears Modified and would throw away the user's pending choice, so it runs only when
    // there is none.
    if (!Modified())
        Refresh();  // the list may have changed since the record was shown
    QComboBox::showPopup();
}

// ---------------------------------------------------------------- TwobDBRadioGroup

TwobDBRadioGroup::TwobDBRadioGroup(QWidget* Parent) : QGroupBox(Parent), FGroup(new QButtonGroup(this))
{
    // The layout makes itself the box's layout, which SetItems fills through layout().
    new QVBoxLayout(this);
    gui::GuardedConnect(FGroup, &QButtonGroup::idClicked, this, [this] { UserChanged(); });
}

void TwobDBRadioGroup::SetItems(const std::vector<std::string>& Items, const std::vector<std::string>& Values)
{
    for (QAbstractButton* button : FGroup->buttons()) {
        FGroup->removeButton(button);
        delete button;
    }
    FItems = Items;
    FValues = Values;
    for (size_t i = 0; i < Items.size(); ++i) {
        auto* button = new QRadioButton(Q(Items[i]), this);
        // The button id is the item index, so checkedId() serves directly as ItemIndex and as the
        // index for ValueOf.
        FGroup->addButton(button, static_cast<int>(i));
        layout()->addWidget(button);
    }
    // The field is shown again so that the new button matching it is checked.
    Refresh();
}

int TwobDBRadioGroup::ItemIndex() const
{
    return FGroup->checkedId();
}

void TwobDBRadioGroup::SetItemIndex(int Index)
{
    // An index that has a button is checked, and the exclusive group unchecks the others. Any
    // other index, such as -1, unchecks all buttons.
    if (QAbstractButton* button = FGroup->button(Index)) {
        button->setChecked(true);
        return;
    }
    // Unchecking needs the group's exclusivity off for a moment.
    FGroup->setExclusive(false);
    for (QAbstractButton* other : FGroup->buttons())
        other->setChecked(false);
    FGroup->setExclusive(true);
}

QRadioButton* TwobDBRadioGroup::Button(int Index) const
{
    return qobject_cast<QRadioButton*>(FGroup->button(Index));
}

std::string TwobDBRadioGroup::ValueOf(int Index) const
{
    const auto i = static_cast<size_t>(Index);
    // For example, with Items {A, B, C} and Values {1, 2}, index 1 stores "2" and index 2 stores
    // "C".
    return i < FValues.size() ? FValues[i] : FItems[i];
}

void TwobDBRadioGroup::ShowField(db::TField* Field)
{
    int index = -1;
    if (Field && !Field->IsNull()) {
        const std::string value = Field->AsString();
        // The first item whose stored value equals the field's text is checked. If no item
        // matches, all buttons are unchecked.
        for (size_t i = 0; i < FItems.size(); ++i)
            if (ValueOf(static_cast<int>(i)) == value) {
                index = static_cast<int>(i);
                break;
            }
    }
    SetItemIndex(index);
}

void TwobDBRadioGroup::WriteField(db::TField& Field)
{
    const int index = ItemIndex();
    // With no button checked, the field is cleared.
    if (index < 0)
        Field.Clear();
    else
        Field.SetAsString(ValueOf(index));
}

// ---------------------------------------------------------------- binding a form

void BindDataControls(QWidget* Form)
{
    if (!Form)
        return;
    const auto bind = [](QObject* object) {
        TwobDBControl* control = nullptr;
        // qobject_cast also matches TwobDBButtonEdit, which is a TwobDBEdit.
        if (auto* edit = qobject_cast<TwobDBEdit*>(object))
            control = edit;
        else if (auto* combo = qobject_cast<TwobDBLookupCombo*>(object))
            control = combo;
        else if (auto* group = qobject_cast<TwobDBRadioGroup*>(object))
            control = group;
        if (!control)
            return;
        rtl::TComponent* module = FindDataModule(control->Binding().DataModuleName);
        // The list dataset is set before BindToModule, so the Refresh that binding starts already
        // has the list to find the key in.
        if (auto* combo = qobject_cast<TwobDBLookupCombo*>(object)) {
            rtl::TComponent* listModule =
                combo->ListModuleName.empty() ? module : FindDataModule(combo->ListModuleName);
            rtl::TComponent* list = listModule && !combo->ListSourceName.empty()
                                        ? listModule->FindComponent(combo->ListSourceName)
                                        : nullptr;
            // A data source gives its dataset. Otherwise the component is used as a dataset, or
            // nil, which empties the list.
            if (auto* source = ComponentAs<db::TDataSource>(list))
                combo->SetListDataSet(source->DataSet());
            else
                combo->SetListDataSet(AsDataSet(list));
        }
        control->BindToModule(module);
    };
    // findChildren searches all descendants, so controls in nested containers are bound too.
    for (QObject* object : Form->findChildren<QObject*>())
        bind(object);
}
