// The selection component's side of its dialog: making and setting up the
// form, showing it, and the values selected in its grid.
#include "un_wobSelection.h"

#include "DataSet.h"
#include "Fields.h"
#include "Frm_KorVane.h"
#include "GuiText.h"
#include "kelQtComponent.h"
#include "kelTranslator.h"
#include "MessageSeam.h"
#include "StringList.h"
#include "un_wobColumnFilter.h"
#include "un_wobDBGrid.h"
#include "un_wobGridGrouping.h"
#include "un_wobHtml.h"
#include "un_wobSelectionForm.h"
#include "un_wobSelectionLayout.h"

#include <QHeaderView>
#include <QLayout>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Runs Work with the grid's node-change event detached.
template <class Work>
void WithoutNodeChange(TwobSelectionForm* Form, Work work)
{
    // The handler is moved out, so the form holds none while work runs and a CurrentRowChanged
    // signal raised meanwhile finds no OnNodeChange to call; the saved handler goes back on the
    // throwing path as well as the normal one.
    std::function<void()> saved = std::move(Form->OnNodeChange);
    Form->OnNodeChange = nullptr;
    try {
        work();
    } catch (...) {
        Form->OnNodeChange = std::move(saved);
        throw;
    }
    Form->OnNodeChange = std::move(saved);
}

}  // namespace

TwobSelectionForm* TwobSelection::Form() const
{
    // The form's raw pointer: null before PrepareForm has made one and after FreeForm.
    return FForm.data();
}

void TwobSelection::FreeForm()
{
    if (!FForm)
        return;
    // FForm is cleared before the form is detached and deleted, so methods here that test FForm
    // take their form-less path while destruction runs; DetachSelection drops the form's callbacks
    // and its pointer to this component before the destructor's steps run.
    TwobSelectionForm* form = FForm.data();
    FForm = nullptr;
    form->DetachSelection();
    delete form;
}

void TwobSelection::ForgetDataset(db::TDataSet* DataSet)
{
    // Without a form there is no value filter holding the dataset, so nothing is done.
    if (FForm)
        FForm->ValueFilter()->Forget(DataSet);
}

bool TwobSelection::Enabled() const
{
    // With a form the grid's own state answers, so a change made on the grid directly shows here;
    // without one, the stored FEnabled, which PrepareForm later hands to the grid.
    return FForm ? FForm->grdSelectionGrid->isEnabled() : FEnabled;
}

void TwobSelection::SetEnabled(bool Value)
{
    FEnabled = Value;
    if (FForm)
        FForm->grdSelectionGrid->setEnabled(Value);
}

void TwobSelection::ApplyColumns()
{
    if (!FForm)
        return;
    TwobSelectionForm* form = FForm.data();
    TwobDBGrid* grid = form->grdSelectionGrid;
    db::TDataSet* data = ShownDataSet();
    // The check column is used only when the setting is on and the shown dataset really has a
    // field named wobSelectionColumnName.
    const bool checks = EnableSelectionField && data && data->FindField(wobSelectionColumnName);
    QTableView* view = grid->View();
    QHeaderView* header = view->horizontalHeader();
    if (checks) {
        db::TField* check = data->FieldByName(wobSelectionColumnName);
        // A single space keeps the check column's header caption empty.
        check->SetDisplayLabel(" ");
    }
    // The first Sorted definition whose field exists gives the sort; later Sorted definitions are
    // ignored.
    std::string sortField;
    for (int32_t i = 0; data && i < FColumns->Count(); ++i) {
        const TwobSelectionColumn* definition = FColumns->Items(i);
        db::TField* field = data->FindField(definition->ColumnName);
        // Definitions naming no field of the dataset are skipped, here and in the second pass.
        if (!field)
            continue;
        field->SetVisible(definition->Visible);
        if (!definition->Caption.empty())
            field->SetDisplayLabel(definition->Caption);
        if (!definition->DisplayFormat.empty() && rtl::Is<db::TNumericField>(field))
            rtl::As<db::TNumericField>(field)->SetDisplayFormat(definition->DisplayFormat);
        if (definition->Sorted && sortField.empty())
            sortField = definition->ColumnName;
        // Each SelectionColumn definition sets the grid's selected-string field in turn, so the
        // last one found in the dataset stays set.
        if (definition->SelectionColumn)
            grid->SetSelectedStringField(definition->ColumnName);
    }
    // The model shows the fields' labels and visibility from here on.
    grid->SetDataSource(FDataSource);
    // ShowCheckColumn puts the check column at visual position 0 with a width of 25, which is why
    // the places below are shifted by one.
    if (checks)
        form->ShowCheckColumn();
    for (int32_t i = 0; data && i < FColumns->Count(); ++i) {
        const TwobSelectionColumn* definition = FColumns->Items(i);
        const int column = grid->Model()->FieldColumn(definition->ColumnName);
        if (column < 0)
            continue;
        // The place counts every definition, found or not, plus one for the check column, clamped
        // to the last section: with a check column and 4 sections, definition 0 goes to visual 1,
        // and definition 3 asks for 4 and gets 3.
        const int place = std::min(i + (checks ? 1 : 0), std::max(0, header->count() - 1));
        header->moveSection(header->visualIndex(column), place);
        form->SetColumnAlignment(column, definition->Alignment, definition->HeaderAlignment);
        // A positive Width is fixed; zero or less fits the column to its contents.
        if (definition->Width > 0)
            header->resizeSection(column, definition->Width);
        else
            view->resizeColumnToContents(column);
    }
    // With no Sorted definition the dataset's index is left as it was.
    if (!sortField.empty() && data)
        data->SetIndexFieldNames(sortField);
    // With a check column the current cell becomes logical column 1 of the current row, or of row
    // 0 when no row is current.
    if (checks && grid->Model()->columnCount() > 1)
        view->setCurrentIndex(grid->Model()->index(std::max(0, grid->Model()->CurrentRow()), 1));
}

void TwobSelection::PrepareForm(QWidget* ParentControl)
{
    // 1. The form, made once and routed to this component.
    if (!FForm) {
        // The callbacks hold this component and are cleared by DetachSelection in FreeForm; the
        // translator is applied only when the form is made, not on later calls.
        FForm = new TwobSelectionForm();
        FForm->OnNodeChange = [this] { GridNodeChanged(); };
        FForm->OnFilterButton = [this] { ButtonShowFilterClick(); };
        if (FTranslator) {
            FTranslator->Translate(QtComponent(FForm));
            FForm->Translator = FTranslator;
        }
    }
    TwobSelectionForm* form = FForm.data();
    TwobDBGrid* grid = form->grdSelectionGrid;
    // 2. The form takes the component.
    form->AttachSelection(this);
    // 3. The records, the caption, the filter key.
    SetActive(false);
    SetActive(true);
    form->setWindowTitle(QtStr(Title));
    form->actShowHideFilter->setShortcut(QKeySequence(QtStr(FilterShortCut)));
    form->actShowHideFilter->setToolTip(QtStr(FilterHint));
    // 5. The grid shows the component's data source.
    grid->SetDataSource(FDataSource);
    grid->setEnabled(FEnabled);
    // 6. Columns by their definitions (the check column stays first).
    ApplyColumns();
    // 7. The description above the grid.
    FHtmlDescription->AssignTo(form->pnlDescription);
    // 8. Grouping, by the decimal text of GroupedIndex (so 10 comes before 2).
    std::vector<std::pair<std::string, int>> grouped;
    // Only definitions with a non-negative GroupedIndex and a column in the model take part.
    for (int32_t i = 0; i < FColumns->Count(); ++i) {
        const TwobSelectionColumn* definition = FColumns->Items(i);
        const int column = grid->Model()->FieldColumn(definition->ColumnName);
        if (definition->GroupedIndex >= 0 && column >= 0)
            grouped.emplace_back(std::to_string(definition->GroupedIndex), column);
    }
    // stable_sort keeps definition order among equal GroupedIndex texts.
    std::stable_sort(grouped.begin(), grouped.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<int> groupColumns;
    for (const auto& [text, column] : grouped)
        groupColumns.push_back(column);
    form->Grouping()->SetGroupColumns(groupColumns);
    form->UpdateActions();
    // With group columns the tree replaces the table and opens fully; without them the views are
    // left as they were.
    if (!groupColumns.empty()) {
        form->GroupedView()->setVisible(true);
        grid->View()->setVisible(false);
        form->GroupedView()->expandAll();
    }
    // 10. Buttons.
    form->btnOk->setText(QtStr(OkCaption));
    form->btnCancel->setText(QtStr(CancelCaption));
    form->btnOk->setToolTip(QtStr(OkHint));
    form->btnCancel->setToolTip(QtStr(CancelHint));
    // Each button is at least 75 pixels wide, wider when its caption needs it, and 25 high, before
    // PlaceButtons sets their places in the bar.
    for (QPushButton* button : {form->btnOk, form->btnCancel})
        button->resize(std::max(75, button->sizeHint().width()), 25);
    form->PlaceButtons();
    // 11. The settings the form acts on.
    form->EnableColumnMenu = EnableColumnMenu;
    form->EnableSelectionField = EnableSelectionField;
    form->SelectKey = SelectKey;
    form->OnSelectItem = OnSelectItem;
    form->PopupMenu = PopupMenu;
    form->HeaderColorEnter = HeaderColorEnter;
    form->HeaderColorExit = HeaderColorExit;
    form->OnButtonShowFilterClick = OnButtonShowFilterClick;
    // 9. The filter panel (after the settings it reads).
    form->BuildFilterControls();
    // BuildFilterControls opens or closes the panel by HideFilterOnShow, and the component keeps
    // the result.
    FFilterPanelOpen = form->FilterPanelOpen();
    // 12. Embedded without buttons, or a dialog of its own.
    if (ParentControl) {
        form->pnlButtons->hide();
        form->setWindowFlags(Qt::Widget);
        form->setParent(ParentControl);
        if (!ParentControl->layout()) {
            auto* layout = new QVBoxLayout(ParentControl);
            layout->setContentsMargins(0, 0, 0, 0);
        }
        ParentControl->layout()->addWidget(form);
        // Qt hides a widget when its parent changes, so it is shown again here.
        form->show();
    } else {
        form->pnlButtons->show();
    }
}

int32_t TwobSelection::Execute(bool AlwaysShow)
{
    // With no parent, PrepareForm sets the form up as its own dialog with the button bar shown.
    PrepareForm(nullptr);
    FForm->hide();
    // Centred on the main form when there is one.
    if (const TFrmKorVane* main = MainForm(); main && FForm->isWindow()) {
        // Only a top-level form moves: its frame is centred on the main form's frame, so a 500 by
        // 600 frame centred on (800, 450) gets its top-left near (550, 150).
        QRect place = FForm->frameGeometry();
        place.moveCenter(main->frameGeometry().center());
        FForm->move(place.topLeft());
    }
    // FPreselectField names an entry of FSelectedValues; when present, its stored values are
    // selected in the grid before the dialog shows.
    const int32_t preselect = FSelectedValues->IndexOfName(FPreselectField);
    if (!FPreselectField.empty() && preselect >= 0)
        ApplyPreselection(preselect);
    db::TDataSet* data = ShownDataSet();
    // Unless AlwaysShow, an active dataset with exactly one record returns Ok without showing the
    // dialog, after any preselection.
    if (!AlwaysShow && data && data->Active() && data->RecordCount() == 1)
        return wobMrOk;
    // The result is the form's wobMr value from ShowModal.
    return FForm->ShowModal();
}

void TwobSelection::CollectSelection()
{
    // Cleared first, so with no form or no selection column the result is empty.
    FSelectedValues->Clear();
    std::vector<std::string> fields;
    // Fields come in definition order, one per SelectionColumn definition.
    for (int32_t i = 0; i < FColumns->Count(); ++i)
        if (FColumns->Items(i)->SelectionColumn)
            fields.push_back(FColumns->Items(i)->ColumnName);
    if (!FForm || fields.empty())
        return;
    TwobDBGrid* grid = FForm->grdSelectionGrid;
    // Rebuilding the selection must not raise OnSelectionChanged through GridNodeChanged, so the
    // node-change event is detached for the whole step.
    WithoutNodeChange(FForm, [&] {
        QItemSelectionModel* selection = grid->View()->selectionModel();
        db::TDataSet* data = grid->Model()->DataSet();
        if (EnableSelectionField && data && data->Active()) {
            // The ticked rows become the grid's selection.
            selection->clearSelection();
            const db::TField* check = data->FindField(wobSelectionColumnName);
            QItemSelection rows;
            // At least one column, so the last column index is never -1.
            const int columns = std::max(1, grid->Model()->columnCount());
            // A row counts as ticked when its check field's text is exactly "T"; each ticked row
            // is selected from column 0 to the last column.
            for (int32_t row = 0; check && row < data->RecordCount(); ++row)
                if (data->ViewFieldText(row, check, false) == "T")
                    rows.select(grid->Model()->index(row, 0), grid->Model()->index(row, columns - 1));
            selection->select(rows, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
        // In check mode the ticks decide, and with none ticked no values are stored; otherwise the
        // rows highlighted in the grid are read as they stand. Each field becomes the grid's
        // selected-string field before its values are read, so the last one stays set.
        if (!EnableSelectionField || !grid->SelectedRows().empty())
            for (const std::string& field : fields) {
                grid->SetSelectedStringField(field);
                FSelectedValues->SetValues(field, grid->SelectedValues());
            }
        // The selection made from the ticks is removed again, leaving only the ticks visible.
        if (EnableSelectionField)
            selection->clearSelection();
    });
}

void TwobSelection::ApplyPreselection(int32_t Index)
{
    // A missing form or an index outside the stored entries does nothing.
    if (!FForm || Index < 0 || Index >= FSelectedValues->Count())
        return;
    // The entry is a name=value pair: the name is the grid field, the value the selected values to
    // restore.
    const std::string name = FSelectedValues->Names(Index);
    const std::string value = FSelectedValues->ValueFromIndex(Index);
    TwobDBGrid* grid = FForm->grdSelectionGrid;
    if (grid->Model()->FieldColumn(name) < 0) {
        rtl::ShowMessageOfKind(rtl::TMsgDlgType::mtWarning, "Selection field '" + name + "' is not found.");
        return;
    }
    grid->SetSelectedStringField(name);
    // SetSelectedValues selects the rows whose field matches the stored values.
    grid->SetSelectedValues(value);
    // The first selected row becomes the focused one, as the grid's selection
    // bracket leaves it.
    const std::vector<int> rows = grid->SelectedRows();
    if (!rows.empty())
        grid->Model()->SetCurrentRow(rows.front());
    // In check mode every tick is cleared to "F", the selected rows' checks are toggled, and the
    // highlight is removed, so only the ticks show the preselection.
    if (EnableSelectionField) {
        FForm->ClearRowChecks();
        FForm->CheckSelectedRows();
        grid->View()->clearSelection();
    }
}

void TwobSelection::GridNodeChanged()
{
    if (!FForm || !OnSelectionChanged)
        return;
    TwobDBGrid* grid = FForm->grdSelectionGrid;
    // The event fires when rows are selected, or on any node change in a single-select grid; a
    // multi-select grid with nothing selected stays silent.
    if (!grid->SelectedRows().empty() || !grid->MultiSelect())
        OnSelectionChanged(this);
}

void TwobSelection::ButtonShowFilterClick()
{
    // Reached through the form's OnFilterButton, which actShowHideFilter calls on its button or
    // shortcut.
    if (!FForm)
        return;
    // The panel toggles between open and closed; FFilterPanelOpen keeps the new state for the
    // component.
    if (FForm->FilterPanelOpen())
        FForm->HideFilterPanel();
    else
        FForm->ShowFilterPanel();
    FFilterPanelOpen = FForm->FilterPanelOpen();
    // The panel is laid out anew after the change, and only then does the component's own
    // OnButtonShowFilterClick run.
    FForm->LayoutFilterPanel();
    if (OnButtonShowFilterClick)
        OnButtonShowFilterClick(this);
}
