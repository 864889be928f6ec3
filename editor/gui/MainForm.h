// The editor's main window: the MDI frame with the menus, the four bars, the
// status bar, the popup menus and every command of the program. It builds its
// actions from the core's action table, wires each to its handler, and runs
// an explicit update pass (UpdateActions) after every command and every change
// of the active window; the rules themselves live in TMainController.
#pragma once

#include "EdMainController.h"

#include <QMainWindow>

#include <functional>
#include <map>
#include <string>
#include <vector>

class IEditorDialogs;
class QAction;
class QActionGroup;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QToolBar;
class TAboutForm;
class TGlobalsForm;
class TMDIChildForm;
class TPreferencesForm;
namespace gui {
class TBarManager;
}
namespace rtl {
class TObject;
}

class TMainForm : public QMainWindow, public IMainView {
    Q_OBJECT
public:
    TMainForm(IEditorDialogs& Dialogs, TDocumentKinds Kinds, QWidget* Parent = nullptr);
    ~TMainForm() override;

    // The single-instance forms the commands show (not owned).
    struct TForms {
        TPreferencesForm* Preferences = nullptr;
        TAboutForm* About = nullptr;
        QWidget* Splash = nullptr;
        TGlobalsForm* Globals = nullptr;
        // The import-translations wizard: its commands are enabled while it is shown.
        QWidget* ImportTranslations = nullptr;
        // Translated at start-up after the main window, in this order.
        std::vector<QWidget*> ToTranslate;
        // Makes the forms that translate themselves, after the others were
        // translated and the shared texts filled.
        std::function<void()> CreateLateForms;
    };
    void SetForms(TForms Forms) { FForms = std::move(Forms); }

    // The start-up continuation: placement and bars from the settings, the
    // forms translated, recent files, filters, the status submenu, the files
    // named on the command line opened; then the window is shown.
    void StartUp(const std::vector<std::string>& Files);

    // Adds a document window to the MDI area and activates it.
    void AddDocument(TMDIChildForm* Form);
    // Frees Object once the current event has been handled.
    void FreeLater(rtl::TObject* Object);

    void UpdateMenus();
    void UpdateActions();

    // IMainView
    std::vector<TDocumentController*> Documents() const override;
    TDocumentController* ActiveDocument() const override;
    void ShowDocument(TDocumentController* Document) override;
    void ShowBusy(bool Busy, const std::string& Text) override;

    TMainController& Controller() { return FController; }
    QAction* Action(const std::string& Name) const;
    QToolBar* Bar(const std::string& Title) const;
    QMenu* Menu(const std::string& Name) const;
    QMdiArea* MdiArea() const { return mdiArea; }
    QLabel* StatusPanel(int Index) const;
    // The open dialog's filter ("desc|pattern|..."), filled at start-up.
    const std::string& OpenFilter() const { return FOpenFilter; }

protected:
    void closeEvent(QCloseEvent* Event) override;
    void showEvent(QShowEvent* Event) override;

private:
    void CreateActions();
    void CreateMenus();
    void CreateBars();
    void CreatePopups();
    void CreateStatusBar();
    void BindHandlers();
    void CreateStatusActions();
    void SetAlfabetHints();
    void RefreshRecentFiles();
    void ApplyPlacement();
    void StorePlacement();
    void KeepOnScreen();
    QSize MdiRoom();
    // Runs Name's handler (guarded), then the update pass.
    void Execute(const std::string& Name);
    // Hands the command to the active document window when it is of Kind.
    bool Route(const std::string& Name, TDocumentKind Kind);
    void RouteEdit(const std::string& Name, const char* Slot);
    void SelectFont();
    void ToggleView(const std::string& Name, bool& Setting);
    void ShowPreferences();
    void TileWindows(Qt::Orientation Orientation);
    void ArrangeIcons();
    QMdiSubWindow* SubWindowOf(TDocumentController* Document) const;

    IEditorDialogs& FDialogs;
    TMainController FController;
    TForms FForms;
    std::string FOpenFilter;
    std::map<std::string, QAction*> FActions;
    std::map<std::string, std::function<void()>> FHandlers;
    std::map<std::string, QMenu*> FMenus;
    std::vector<QAction*> FStatusActions;

    QMdiArea* mdiArea;
    QActionGroup* aclMain;
    gui::TBarManager* dxBarManager;
    QToolBar* FMainToolbar = nullptr;
    QToolBar* FAlfabetToolbar = nullptr;
    QToolBar* FTDBToolbar = nullptr;
    QLabel* FStatusPanels[2] = {nullptr, nullptr};
};
