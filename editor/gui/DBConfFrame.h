// The "tables and columns" page of the import and translate-database wizards:
// the tables of a Firebird database with their columns as a tree of check
// boxes, and buttons that check or uncheck everything and save or load the
// choice as an INI file. The choice itself, with its toggling rules, lives in
// a TDBConfSelection that the wizard owns; the frame only shows it and hands
// the user's clicks to it.
#pragma once

#include <QWidget>

#include <functional>
#include <string>

class IEditorDialogs;
class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TDBConfSelection;

class TDBConfFrame : public QWidget {
    Q_OBJECT
public:
    TDBConfFrame(TDBConfSelection& Selection, IEditorDialogs& Dialogs, QWidget* Parent = nullptr);

    // Empties the selection and the tree and sets the prompt above the tree.
    void ResetSelection(const std::string& Caption);
    void SetCaption(const std::string& Caption);
    // Lists the tables of the selection's database (the selection reads them,
    // busy meanwhile); connection failures propagate to the wizard.
    void ReadTables();
    // Rebuilds the tree from the selection.
    void ShowTables();
    // The check marks of the tree taken again from the selection.
    void ShowStates();

    // Toggles the node of a table or of a column.
    void ToggleNode(QTreeWidgetItem* Node);
    void btnSelectAllClick();
    void btnSelectNoneClick();
    void btnSaveClick();
    void btnLoadClick();
    void EnableButtons(bool Enabled);

    // The wizard's busy state (translated text) and its end.
    std::function<void(const std::string& Text)> OnBusy;
    std::function<void()> OnIdle;
    // Runs around the four buttons' work (false before, true after), so that
    // the wizard can disable its own buttons meanwhile.
    std::function<void(bool Enabled)> OnEnableWizard;

    QLabel* lblDBConf;
    QTreeWidget* tvTables;
    QPushButton* btnLoad;
    QPushButton* btnSave;
    QPushButton* btnSelectAll;
    QPushButton* btnSelectNone;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    // Runs Work with the buttons disabled and Text as the busy text; the
    // buttons and the idle state come back also when Work fails.
    void Busy(const std::string& Text, const std::function<void()>& Work);
    void SelectAll(bool Select, const char* Text);

    TDBConfSelection& FSelection;
    IEditorDialogs& FDialogs;
};
