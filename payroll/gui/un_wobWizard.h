// The wizard component: a tree of steps, each shown by a page form (named by
// its class) or by a nested wizard, with the texts, pictures and shortcuts of
// the wizard's window.
//
// Nothing in the library runs a wizard: its main window is a layout that a
// program supplies (TwobWizardMainWindow); the component keeps the steps, the
// window while it runs and the current step, and tells the window whether Next
// (or Finish, on a step without children) is allowed.
#pragma once

#include "Component.h"
#include "un_wobAbout.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TwobWizard;
class TwobWizardItem;
class TwobWizardItems;
class TwobHtml;
class TkelPreferences;

using TwobWizardItemFeedbackEvent = std::function<void(TwobWizard* Wizard, TwobWizardItem* Item, bool Allow)>;
using TwobWizardItemEvent = std::function<void(TwobWizard* Wizard, TwobWizardItem* Item)>;
using TwobWizardEvent = std::function<void(TwobWizard* Wizard, bool Restarting, bool& Allow)>;
using TwobWizardFinishEvent = std::function<void(TwobWizard* Wizard)>;

enum class TwobWizardType { wztEmpty, wztNormal, wztWin2KInstall, wztBoth };

// The window that runs a wizard, as far as the component drives it.
class TwobWizardMainWindow {
public:
    virtual ~TwobWizardMainWindow() = default;
    virtual void SetNextEnabled(bool Value) = 0;
    virtual void SetFinishEnabled(bool Value) = 0;
    virtual void CloseWindow() = 0;
};

// Font of the wizard's window, as the program gives it.
struct TwobWizardFont {
    std::string Name = "DejaVu Sans";
    int32_t Size = 8;
    bool Bold = false;
    bool Italic = false;
    int32_t Color = 0;
};

class TwobWizardItem {
public:
    // A step of Collection (whose owner is a wizard or a step).
    explicit TwobWizardItem(TwobWizardItems* Collection);
    ~TwobWizardItem();
    TwobWizardItem(const TwobWizardItem&) = delete;
    TwobWizardItem& operator=(const TwobWizardItem&) = delete;

    const std::string& ID() const { return FID; }
    void SetID(const std::string& Value) { FID = Value; }
    const std::string& Name() const { return FName; }
    void SetName(const std::string& Value);
    const std::string& DisplayName() const { return FName; }
    // Class name of the page form; refused (with a message) while Wizard is set.
    const std::string& Form() const { return FForm; }
    void SetForm(const std::string& Value);
    // A second name of Form.
    const std::string& ShowForm() const { return FForm; }
    void SetShowForm(const std::string& Value) { SetForm(Value); }
    // A nested wizard instead of a page; refused (with a message) while Form is set.
    TwobWizard* Wizard() const { return FWizard; }
    void SetWizard(TwobWizard* Value);
    TwobWizardItems* Children() const { return FChildren.get(); }
    // Replaces the children by copies of Value's steps.
    void SetChildren(const TwobWizardItems* Value);
    // The step's texts; setting one copies Value.
    TwobHtml& HelpDescription() const { return *FHelpDescription; }
    void SetHelpDescription(const TwobHtml& Value);
    TwobHtml& WizardRunText() const { return *FWizardRunText; }
    void SetWizardRunText(const TwobHtml& Value);
    TwobHtml& HtmlDescription() const { return *FHtmlDescription; }
    void SetHtmlDescription(const TwobHtml& Value);

    bool DefaultAllowNext = true;
    TwobWizardItemFeedbackEvent OnBack;
    TwobWizardItemFeedbackEvent OnNext;
    TwobWizardItemEvent OnShow;
    TwobWizardItemEvent OnHide;

    // Copies Name, Form, Wizard, the owning wizard, DefaultAllowNext, the four
    // events, HelpDescription and HtmlDescription, and appends a copy of every
    // child step of Source to Children.
    void Assign(const TwobWizardItem& Source);

    // The step whose Children hold this step; nil for a step of the wizard itself.
    TwobWizardItem* ParentItem() const;
    // The wizard of the tree: walks up the parent steps.
    TwobWizard* OwningWizard() const;
    TwobWizardItems* Collection() const { return FCollection; }

    // Tells the wizard's change handler (through the parent steps).
    void Changed();

private:
    friend class TwobWizard;

    TwobWizardItems* FCollection;
    std::string FID;
    std::string FName;
    std::string FForm;
    TwobWizard* FWizard = nullptr;
    // Set by Assign: the wizard the source step knew.
    TwobWizard* FAssignedWizard = nullptr;
    std::unique_ptr<TwobWizardItems> FChildren;
    std::unique_ptr<TwobHtml> FHelpDescription;
    std::unique_ptr<TwobHtml> FWizardRunText;
    std::unique_ptr<TwobHtml> FHtmlDescription;
};

class TwobWizardItems {
public:
    // Steps of a wizard, or of a step (ParentItem).
    explicit TwobWizardItems(TwobWizard* Wizard, TwobWizardItem* ParentItem = nullptr);
    ~TwobWizardItems();

    int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
    TwobWizardItem* Items(int32_t Index) const { return FItems.at(static_cast<size_t>(Index)).get(); }
    // A new step at the end; in a wizard that is being designed it gets the
    // next free ID.
    TwobWizardItem* Add();
    void Delete(int32_t Index);
    void Clear() { FItems.clear(); }
    TwobWizard* Wizard() const { return FWizard; }
    TwobWizardItem* ParentItem() const { return FParentItem; }

private:
    TwobWizard* FWizard;
    TwobWizardItem* FParentItem;
    std::vector<std::unique_ptr<TwobWizardItem>> FItems;
};

class TwobWizard : public rtl::TComponent {
    RTL_DECLARE_CLASS(TwobWizard)
public:
    explicit TwobWizard(rtl::TComponent* AOwner = nullptr);
    ~TwobWizard() override;
    void BeforeDestruction() override;

    // The first name given becomes the title while the title is empty.
    void SetName(const std::string& NewName) override;

    TwobWizardItems* Items() const { return FItems.get(); }
    // The highest ID (as an integer; a non-numeric ID counts as 0) in the whole
    // step tree, plus one.
    int32_t NextItemId() const;
    // While set, new steps get the next free ID (a program that builds a wizard
    // as a designer would).
    bool Designing() const { return FDesigning; }
    void SetDesigning(bool Value) { FDesigning = Value; }

    // The running window (owned) and the current step.
    TwobWizardMainWindow* MainWindow() const { return FMainWindow.get(); }
    void SetMainWindow(std::unique_ptr<TwobWizardMainWindow> Window);
    TwobWizardItem* CurrentItem() const { return FCurrentItem; }
    void SetCurrentItem(TwobWizardItem* Item) { FCurrentItem = Item; }
    // With a window and a current step: enables Next (a step with children) or
    // Finish (a step without).
    void SetAllowNext(bool Value);

    // Told whenever a step's name, form, wizard, texts or children change.
    std::function<void(TwobWizardItem* Item)> OnItemChanged;

    const TwobAbout About{"1.1"};
    // The preferences component the program gives (forgotten when it is freed).
    TkelPreferences* Preferences() const { return FPreferences; }
    void SetPreferences(TkelPreferences* Value);
    std::string Title;
    TwobWizardFont Font;
    bool ApplyFontToAllItems = true;
    int32_t Color, ButtonHoverColor, LeftPanelColor, TopPanelColor;  // platform colours
    std::string NextCaption = "Volgende &>";
    std::string BackCaption = "&< Vorige";
    std::string CancelCaption = "&Annuleren";
    std::string FinishCaption = "&Voltooien";
    bool ShowProgressBar = false;
    bool ShowProgressInTitle = true;
    TwobWizardType WizardType = TwobWizardType::wztNormal;
    std::string BackShortCut, CancelShortCut, FinishShortCut, NextShortCut;
    // Pictures as the bytes of an image file.
    std::string LeftPicture, TopPicture, HelpIcon;
    bool LeftPictureStretch = false, LeftPictureTransparent = false;
    bool TopPictureStretch = false, TopPictureTransparent = false;
    const std::string& LeftPictureResourceString() const { return FLeftPictureResourceString; }
    void SetLeftPictureResourceString(const std::string& Value);
    bool LeftPictureUseResource() const { return FLeftPictureUseResource; }
    const std::string& TopPictureResourceString() const { return FTopPictureResourceString; }
    void SetTopPictureResourceString(const std::string& Value);
    bool TopPictureUseResource() const { return FTopPictureUseResource; }
    bool Restart = false;
    std::string RestartCaption = "Start de wizard nog een keer op";
    bool RestartShow = true;
    std::string HelpHint = "Klik hier voor hulp bij deze wizard stap.";
    int32_t Height = 450, Width = 650, LeftPanelWidth = 150, TopPanelHeight = 75;
    std::string Version;
    std::string VersionShortCut = "CTRL+F1";
    bool ButtonPanelBorder = false;
    bool ConfirmCancel = true;
    std::string ConfirmCancelText = "Weet u zeker dat u wilt annuleren?";
    TwobWizardEvent OnCancel, OnExecute, BeforeFinish;
    TwobWizardFinishEvent AfterFinish;

    void Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) override;

private:
    friend class TwobWizardItem;

    std::unique_ptr<TwobWizardItems> FItems;
    std::unique_ptr<TwobWizardMainWindow> FMainWindow;
    TwobWizardItem* FCurrentItem = nullptr;
    TkelPreferences* FPreferences = nullptr;
    bool FDesigning = false;
    std::string FLeftPictureResourceString, FTopPictureResourceString;
    bool FLeftPictureUseResource = false, FTopPictureUseResource = false;
};
