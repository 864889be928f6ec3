// Controls bound to one field of a dataset: an edit line, a button edit, a
// lookup combo box and a radio group. Each shows the field of the dataset's
// current record and follows the dataset as it scrolls, opens and closes. What
// the user changes puts the dataset in edit state and is written into the
// field when the record is posted (the data link's UpdateData); a control
// that the user did not touch writes nothing.
//
// A control names its binding: the data module (by its component name, found
// among the living data modules with FindDataModule), the data source or
// dataset of that module, and the field. BindDataControls resolves the names
// of every control of a form at once; a name that does not resolve leaves the
// control unbound and empty.
#pragma once

#include "un_wobDBGrid.h"  // IDataSourceControl

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QButtonGroup;
class QRadioButton;

namespace db {
class TDataSet;
class TDataSource;
class TField;
}  // namespace db
namespace rtl {
class TComponent;
}

// The names a control binds by.
struct TwobDataBinding {
    std::string DataModuleName;
    // A data source or a dataset of the module (a dataset gets a data source of
    // the control's own).
    std::string SourceName;
    std::string FieldName;
};

class TwobFieldLink;

// What the four controls share: the binding, the link and the modified flag.
class TwobDBControl : public IDataSourceControl {
public:
    TwobDBControl();
    ~TwobDBControl() override;

    const TwobDataBinding& Binding() const { return FBinding; }
    void SetBinding(const TwobDataBinding& Value) { FBinding = Value; }
    // Points the control at Module's component SourceName (nil: unbound).
    void BindToModule(rtl::TComponent* Module);
    // BindToModule with the living data module of the binding's name.
    void Bind();

    db::TDataSource* DataSource() const override;
    void SetDataSource(db::TDataSource* Value) override;
    void SetDataSet(db::TDataSet* Value);
    const std::string& DataField() const { return FBinding.FieldName; }
    void SetDataField(const std::string& Value);
    // The bound field of the open dataset; nil when there is none.
    db::TField* Field() const;
    // The user changed the control since the record was shown.
    bool Modified() const { return FModified; }

protected:
    // Shows the field's value (called whenever the record or field changes).
    virtual void ShowField(db::TField* Field) = 0;
    // Writes the control's value into Field.
    virtual void WriteField(db::TField& Field) = 0;
    // The user changed the control: the dataset goes into edit state.
    // Answers false (and shows the field again) when it cannot be edited.
    bool UserChanged();
    void Refresh();

private:
    friend class TwobFieldLink;
    void UpdateData();

    TwobDataBinding FBinding;
    std::unique_ptr<TwobFieldLink> FLink;
    db::TDataSource* FOwnSource = nullptr;  // made for a dataset binding
    bool FModified = false;
    bool FShowing = false;
};

class TwobDBEdit : public QLineEdit, public TwobDBControl {
    Q_OBJECT
    Q_INTERFACES(IDataSourceControl)
public:
    explicit TwobDBEdit(QWidget* Parent = nullptr);

protected:
    void ShowField(db::TField* Field) override;
    void WriteField(db::TField& Field) override;
};

// An edit with an ellipsis button (also F3). Without direct input the text can
// only change through the button's handler.
class TwobDBButtonEdit : public TwobDBEdit {
    Q_OBJECT
public:
    explicit TwobDBButtonEdit(QWidget* Parent = nullptr);

    QAction* Button() const { return FButton; }
    bool DirectInput() const { return FDirectInput; }
    void SetDirectInput(bool Value);
    std::function<void()> OnButtonClick;

protected:
    void keyPressEvent(QKeyEvent* Event) override;

private:
    QAction* FButton;
    bool FDirectInput = true;
};

// Shows the list field of the lookup dataset's record whose key field equals
// the bound field; choosing an entry writes its key.
class TwobDBLookupCombo : public QComboBox, public TwobDBControl {
    Q_OBJECT
    Q_INTERFACES(IDataSourceControl)
public:
    explicit TwobDBLookupCombo(QWidget* Parent = nullptr);
    ~TwobDBLookupCombo() override;

    // The lookup dataset: a dataset or data source by name of the module
    // ListModuleName (empty: the bound module), resolved by BindDataControls,
    // or set directly.
    std::string ListModuleName;
    std::string ListSourceName;
    std::string KeyField;
    std::string ListField;
    void SetListDataSet(db::TDataSet* Value);
    db::TDataSet* ListDataSet() const;
    // Reads the lookup dataset's rows again (at most 10000).
    void ReloadList();

protected:
    void ShowField(db::TField* Field) override;
    void WriteField(db::TField& Field) override;
    void showPopup() override;

private:
    std::unique_ptr<class TwobListWatch> FList;
    std::vector<std::string> FKeys;
};

// Radio buttons for Items; the checked button's entry of Values is stored (its
// caption when Values is shorter).
class TwobDBRadioGroup : public QGroupBox, public TwobDBControl {
    Q_OBJECT
    Q_INTERFACES(IDataSourceControl)
public:
    explicit TwobDBRadioGroup(QWidget* Parent = nullptr);

    void SetItems(const std::vector<std::string>& Items, const std::vector<std::string>& Values);
    // The checked button's index; -1 when none is checked.
    int ItemIndex() const;
    void SetItemIndex(int Index);
    QRadioButton* Button(int Index) const;

protected:
    void ShowField(db::TField* Field) override;
    void WriteField(db::TField& Field) override;

private:
    std::string ValueOf(int Index) const;
    QButtonGroup* FGroup;
    std::vector<std::string> FItems;
    std::vector<std::string> FValues;
};

// Binds every field-bound control of Form by the names it carries.
void BindDataControls(QWidget* Form);
