// The preferences dialog: a thin view over TPreferences (log level, language,
// the remembered "never show again" answers).
#pragma once

#include "EdPreferences.h"

#include <QDialog>

#include <memory>

class QComboBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QStackedWidget;
class QTreeWidget;
class TSettings;

class TPreferencesForm : public QDialog {
    Q_OBJECT
public:
    explicit TPreferencesForm(TSettings& Settings, QWidget* Parent = nullptr);
    ~TPreferencesForm() override;

    // From the settings (the main window calls it before showing the dialog).
    void Init();
    void Store();
    TPreferences& Model() { return *FModel; }

    QTreeWidget* tvPreferenceCategories;
    QLabel* lblTitle;
    QStackedWidget* pcPreferenceCategories;
    QWidget* tsGeneral;
    QWidget* tsUserMessages;
    QComboBox* cbLogLevel;
    QComboBox* cbLanguage;
    QListWidget* lvUserMessages;
    QPushButton* btnOK;
    QPushButton* btnApply;
    QPushButton* btnCancel;

private:
    void FitToPages();
    void ShowRows();
    void ShowCategory(int Index);
    void RowClicked(QListWidgetItem* Item);

    std::unique_ptr<TPreferences> FModel;
    bool FUpdating = false;
};
