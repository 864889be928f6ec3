/*
 * Decides, for one component, whether a rule for the grid, bar, docking, page and editor classes
 * translates it, so that the translator's default rules leave it alone. Each entry point bundles
 * the component, its Qt object and the translator into a TArgs, keeps a TRuleSignalBlocker on the
 * object for the whole call, and runs one or two groups of row functions. Within a group the rows
 * are tested in order, and the first match returns Handled or NotHandled, while NoMatch lets the
 * next group try. Answer turns only Handled into true.
 */
#include "DXCompTransDB.h"

#include "Widgets.h"
#include "kelCompTransDB.h"
#include "kelQtComponent.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QDockWidget>
#include <QFontComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSplitter>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTextEdit>
#include <QToolBar>
#include <QTreeWidget>

#include <algorithm>
#include <initializer_list>

using namespace kelCompTrans;

namespace {

// The answer of a row: handled (true), or left to the default rules (false).
enum class TRow { NoMatch, Handled, NotHandled };

// Object is QtObject(Component); when it is null every As test fails, and only the by-name tests
// can match.
struct TArgs {
    TkelComponent Component;
    QObject* Object;
    IkelTranslator* Translator;
};

std::string S(const QString& Text)
{
    return Text.toStdString();
}

QString Q(const std::string& Text)
{
    return QString::fromStdString(Text);
}

// "Translate X": the value handed over as it is, empty or not, and the answer
// written back.
QString T(const TArgs& A, const QString& Text)
{
    return Q(A.Translator->Translate(S(Text)));
}

// Doubles as a type test: it gives null when the object is not a C or there is no object, so the
// rows read As<X>(A) as "is an X".
template <class C>
C* As(const TArgs& A)
{
    return qobject_cast<C*>(A.Object);
}

// Matches by class name through IsOrInherits, so pack classes are recognised without their Qt
// type; one name suffices, and an empty list gives false.
bool Named(const TArgs& A, std::initializer_list<const char*> Names)
{
    return std::any_of(Names.begin(), Names.end(), [&A](const char* name) { return IsOrInherits(A.Component, name); });
}

// Tells an inner part of a composite widget from a loose control of the same type: false when
// there is no owner or the owner's Qt object is not a C.
template <class C>
bool OwnerIs(const TArgs& A)
{
    TkelComponent owner = A.Component.Owner();
    return owner && qobject_cast<C*>(QtObject(owner));
}

// Translates the hint only and still claims the component, so the default rules never touch its
// caption or contents.
TRow HintOnlyRow(const TArgs& A)
{
    HintOnly(A.Object, A.Translator);
    return TRow::Handled;
}

// Adapts a Qt getter and setter, given as member pointers, to the std::string callbacks
// CaptionAndHint takes; the caller must already have checked that the object is a W, because the
// widget pointer is used unchecked.
template <class W, class Get, class Set>
TRow CaptionAndHintRow(const TArgs& A, Get get, Set set)
{
    W* widget = As<W>(A);
    CaptionAndHint(
        widget, A.Translator, [&] { return S((widget->*get)()); }, [&](const std::string& text) { (widget->*set)(Q(text)); });
    return TRow::Handled;
}

TRow ButtonRow(const TArgs& A)
{
    return CaptionAndHintRow<QAbstractButton>(A, &QAbstractButton::text, &QAbstractButton::setText);
}

// A translator-independent property of a class that bears a pack name (when
// the class declares it).
void TranslateProperty(const TArgs& A, const char* Name)
{
    QVariant value = A.Object ? A.Object->property(Name) : QVariant();
    // property() gives an invalid QVariant when the object has no such property, so classes
    // without it are left untouched.
    if (value.isValid())
        A.Object->setProperty(Name, T(A, value.toString()));
}

// ---------------------------------------------------------------- bars and docking

TRow BarItemRow(const TArgs& A)
{
    // Caption and hint are read from the item, handed with its action to TransActionComp, and
    // written back as it leaves them; in the tests, an item with an action keeps its action's text
    // and the translator is never asked for it.
    auto* item = As<gui::TBarItem>(A);
    std::string caption = S(item->text());
    std::string hint = HintOf(item);
    TransActionComp(item->Action(), caption, hint, A.Translator);
    item->setText(Q(caption));
    SetHint(item, hint);
    return TRow::Handled;
}

// A menu whose menu action no menu bar, menu or other object has taken up, that is, one shown only
// as a popup.
bool IsPopupMenu(const TArgs& A)
{
    auto* menu = As<QMenu>(A);
    return menu && menu->menuAction()->associatedObjects().isEmpty();
}

TRow Bars(const TArgs& A)
{
    // Claimed with nothing translated, so a toolbar keeps its window title ("Standard" stays in
    // the tests).
    if (Named(A, {"TcxLookAndFeelController", "TcxStyleRepository", "TcxPropertiesStore", "TdxBarConverter",
                  "TdxBarControl"}) ||
        As<QToolBar>(A))
        return TRow::Handled;
    if (As<gui::TBarManager>(A))
        return TRow::Handled;
    if (As<gui::TBarItem>(A))
        return BarItemRow(A);
    if (IsPopupMenu(A) || Named(A, {"TdxBarPopupMenu", "TdxBarDockControl"}))
        return TRow::Handled;
    if (As<QStatusBar>(A))
        return HintOnlyRow(A);
    if (Named(A, {"TdxBarDBNavigator", "TdxDockingManager"}))
        return TRow::Handled;
    // Qt takes the text of the dock's toggle action from the window title, so the action follows
    // the translated title.
    if (As<QDockWidget>(A))
        return CaptionAndHintRow<QDockWidget>(A, &QDockWidget::windowTitle, &QDockWidget::setWindowTitle);
    return TRow::NoMatch;
}

// ---------------------------------------------------------------- grid, editors, pages

TRow BandedViewRow(const TArgs& A)
{
    // Every band caption goes through T, empty ones included: with the dictionary mapping an empty
    // text to "(no caption)", a band captioned "" becomes "(no caption)".
    auto* view = As<gui::TGridBandedTableView>(A);
    for (int i = 0; i < view->BandCount(); ++i)
        view->SetBandCaption(i, T(A, view->BandCaption(i)));
    return TRow::Handled;
}

TRow ColumnRow(const TArgs& A)
{
    auto* column = As<gui::TGridColumn>(A);
    column->SetCaption(T(A, column->Caption()));
    return TRow::Handled;
}

TRow TabControlRow(const TArgs& A)
{
    auto* tabs = As<QTabBar>(A);
    for (int i = 0; i < tabs->count(); ++i)
        tabs->setTabText(i, T(A, tabs->tabText(i)));
    return TRow::Handled;
}

// Hint; the lookup items (the completer's list) with sorting off while they
// are replaced; then the editor's text, as a value.
TRow TextEditRow(const TArgs& A)
{
    HintOnly(A.Object, A.Translator);
    if (auto* edit = As<QLineEdit>(A)) {
        if (QCompleter* completer = edit->completer(); completer && completer->model()) {
            // The sorting setting is saved and put back after the loop, so the completer ends with
            // the setting it had (CaseSensitivelySortedModel in the tests).
            QCompleter::ModelSorting sorting = completer->modelSorting();
            completer->setModelSorting(QCompleter::UnsortedModel);
            QAbstractItemModel* model = completer->model();
            for (int row = 0; row < model->rowCount(); ++row) {
                QModelIndex index = model->index(row, completer->completionColumn());
                model->setData(index, T(A, model->data(index, completer->completionRole()).toString()),
                               completer->completionRole());
            }
            completer->setModelSorting(sorting);
        }
        // The editor's own text goes through TranslateValue rather than T, as a value; the tests
        // see only "Paris" recorded among the values, not the completer items.
        edit->setText(Q(TranslateValue(A.Translator, S(edit->text()))));
    } else if (auto* rich = As<QTextEdit>(A)) {
        rich->setPlainText(Q(TranslateValue(A.Translator, S(rich->toPlainText()))));
    }
    return TRow::Handled;
}

bool IsImageComboBox(const TArgs& A)
{
    auto* combo = As<QComboBox>(A);
    for (int i = 0; combo && i < combo->count(); ++i)
        if (!combo->itemIcon(i).isNull())
            return true;
    return false;
}

TRow ImageComboBoxRow(const TArgs& A)
{
    HintOnly(A.Object, A.Translator);
    auto* combo = As<QComboBox>(A);
    for (int i = 0; i < combo->count(); ++i)
        combo->setItemText(i, T(A, combo->itemText(i)));
    return TRow::Handled;
}

// The object must be an item group box. Its title and hint are translated, then every item
// caption, empty ones too: items "Bold" and "" become "T(Bold)" and "(empty)".
TRow ItemGroupRow(const TArgs& A)
{
    auto* group = As<gui::TItemGroupBox>(A);
    CaptionAndHintRow<QGroupBox>(A, &QGroupBox::title, &QGroupBox::setTitle);
    for (int i = 0; i < group->ItemCount(); ++i)
        group->SetItemCaption(i, T(A, group->ItemCaption(i)));
    return TRow::Handled;
}

TRow CheckListBoxRow(const TArgs& A)
{
    HintOnly(A.Object, A.Translator);
    auto* list = As<gui::TCheckListBox>(A);
    for (int i = 0; i < list->ItemCount(); ++i)
        list->SetItemText(i, T(A, list->ItemText(i)));
    return TRow::Handled;
}

// The caption is the label's text, which Qt shows when there is no picture;
// a label that shows a picture has none to translate.
TRow ImageRow(const TArgs& A)
{
    auto* image = As<QLabel>(A);
    // Reached from Editors only for labels that show a pixmap, since an earlier row takes text
    // labels; there the caption is empty and only the hint counts.
    std::string caption = image->pixmap().isNull() ? S(image->text()) : std::string();
    std::string hint = HintOf(image);
    ApplyCaptionAndHint(image, A.Translator, caption, hint);
    if (image->pixmap().isNull())
        image->setText(Q(caption));
    return TRow::Handled;
}

TRow ComboBoxRow(const TArgs& A)
{
    auto* combo = As<QComboBox>(A);
    // The current index is saved before the items are retranslated and set again afterwards, so
    // the selection survives: index 2 stays 2.
    int index = combo->currentIndex();
    HintOnly(combo, A.Translator);
    ComboBoxTexts(combo, A.Translator);
    combo->setCurrentIndex(index);
    return TRow::Handled;
}

TRow PropertiesRow(const TArgs& A, std::initializer_list<const char*> Properties)
{
    HintOnly(A.Object, A.Translator);
    for (const char* property : Properties)
        TranslateProperty(A, property);
    return TRow::Handled;
}

bool IsTextEdit(const TArgs& A)
{
    // QTextBrowser derives from QTextEdit, so browsers are kept out here and are matched by no
    // row.
    return As<QTextEdit>(A) && !As<QTextBrowser>(A);
}

// Rows 1 to 12: the parts of our composite widgets, Qt's internals, the grid
// and the page controls.
TRow GridAndPages(const TArgs& A)
{
    // The inner list of a TCheckListBox is claimed unchanged, since CheckListBoxRow translates its
    // items through the container. A loose list answers NotHandled, which ends the routine without
    // trying Editors and leaves the list to the default rules.
    if (As<QListWidget>(A))
        return OwnerIs<gui::TCheckListBox>(A) ? TRow::Handled : TRow::NotHandled;
    if (As<QRadioButton>(A))
        return OwnerIs<gui::TRadioGroup>(A) ? TRow::Handled : TRow::NotHandled;
    if (Named(A, {"TcxCustomInnerTextEdit", "TcxCustomDropDownInnerEdit", "TcxControlScrollBar", "TcxSizeGrip",
                  "TcxClock", "TcxPopupCalendar", "TcxPopupCalculator", "TcxScrollBar", "TcxGridSite"}))
        return TRow::Handled;
    if (As<gui::TGridBandedTableView>(A))
        return BandedViewRow(A);
    if (As<gui::TGridColumn>(A))
        return ColumnRow(A);
    if (Named(A, {"TcxGridLevel", "TcxInnerShellTreeView", "TcxGridDefaultPopupMenu", "TcxGridOperationHelper",
                  "TcxCustomHintWindow", "TcxHintStyleController", "TcxStyle", "TcxGridTableViewStyleSheet",
                  "TcxLookAndFeelController", "TcxStyleRepository", "TcxPropertiesStore", "TcxFilterControl",
                  "TcxDBFilterControl"}))
        return TRow::Handled;
    if (As<gui::TGrid>(A))
        return HintOnlyRow(A);
    if (Named(A, {"TcxGridViewRepository", "TcxGridPopupMenu"}))
        return TRow::Handled;
    if (As<QTabBar>(A))
        return TabControlRow(A);
    if (As<QTabWidget>(A))
        return HintOnlyRow(A);
    if (IsTabPage(A.Object)) {
        TabSheetCaptionAndHint(As<QWidget>(A), A.Translator);
        return TRow::Handled;
    }
    return TRow::NoMatch;
}

// Rows 13 to 37: the editors.
TRow Editors(const TArgs& A)
{
    if (As<QLineEdit>(A) || Named(A, {"TcxTextEdit", "TcxMaskEdit", "TcxButtonEdit", "TcxSpinEdit", "TcxCalcEdit",
                                      "TcxBlobEdit", "TcxMRUEdit", "TcxPopupEdit"}))
        return TextEditRow(A);
    if (As<QAbstractSpinBox>(A) || Named(A, {"TcxHyperLinkEdit", "TcxCurrencyEdit", "TcxDateEdit", "TcxTimeEdit"}))
        return HintOnlyRow(A);
    // A check box inside a TCheckGroup is claimed untouched, because ItemGroupRow translates the
    // group's items; a loose one is an ordinary button.
    if (As<QCheckBox>(A))
        return OwnerIs<gui::TCheckGroup>(A) ? TRow::Handled : ButtonRow(A);
    // Tested before the plain combo-box row, so a combo with any icon has its item texts
    // translated by T instead of ComboBoxTexts.
    if (IsImageComboBox(A))
        return ImageComboBoxRow(A);
    if (As<QPushButton>(A) || As<QRadioButton>(A))
        return ButtonRow(A);
    if (As<gui::TRadioGroup>(A))
        return ItemGroupRow(A);
    if (As<QLabel>(A) && As<QLabel>(A)->pixmap().isNull())
        return CaptionAndHintRow<QLabel>(A, &QLabel::text, &QLabel::setText);
    if (As<gui::TCheckListBox>(A))
        return CheckListBoxRow(A);
    if (As<QLabel>(A))
        return ImageRow(A);
    if (As<QPlainTextEdit>(A))
        return HintOnlyRow(A);
    if (As<QGroupBox>(A) && !As<gui::TItemGroupBox>(A))
        return CaptionAndHintRow<QGroupBox>(A, &QGroupBox::title, &QGroupBox::setTitle);
    // QFontComboBox derives from QComboBox; font names are kept out of ComboBoxRow and get only
    // their hint in the row below.
    if (As<QComboBox>(A) && !As<QFontComboBox>(A))
        return ComboBoxRow(A);
    if (Named(A, {"TcxLookupComboBox", "TcxListBox"}))
        return HintOnlyRow(A);
    if (Named(A, {"TcxColorComboBox"}))
        return PropertiesRow(A, {"DefaultDescription"});
    if (Named(A, {"TcxCheckComboBox"}))
        return PropertiesRow(A, {"EmptySelectionText"});
    if (Named(A, {"TcxEditStyleController", "TcxEditRepository", "TcxNavigator"}))
        return TRow::Handled;
    if (As<QFontComboBox>(A) || As<QProgressBar>(A) || As<QSlider>(A) ||
        Named(A, {"TcxExtLookupComboBox", "TcxShellComboBox", "TcxProgressBar", "TcxTrackBar", "TcxFontNameComboBox"}))
        return HintOnlyRow(A);
    if (As<gui::TCheckGroup>(A))
        return ItemGroupRow(A);
    if (IsTextEdit(A) || Named(A, {"TcxRichEdit"}))
        return TextEditRow(A);
    if (As<QTreeWidget>(A))
        return HintOnlyRow(A);
    if (As<QSplitter>(A) || Named(A, {"TcxSplitter", "TcxShellTreeView", "TcxDefaultEditStyleController"}))
        return TRow::Handled;
    return TRow::NoMatch;
}

// NotHandled and NoMatch both give false, leaving the component to whatever runs next.
bool Answer(TRow Row)
{
    return Row == TRow::Handled;
}

}  // namespace

bool DXBCompTrans(TkelComponent Component, IkelTranslator* Translator, TkelLog*)
{
    const TArgs args{Component, QtObject(Component), Translator};
    const TRuleSignalBlocker blocker(args.Object);
    return Answer(Bars(args));
}

bool DXQGCompTrans(TkelComponent Component, IkelTranslator* Translator, TkelLog*)
{
    const TArgs args{Component, QtObject(Component), Translator};
    const TRuleSignalBlocker blocker(args.Object);
    TRow row = GridAndPages(args);
    // Only NoMatch reaches the editor rows; a NotHandled from GridAndPages is final.
    return Answer(row == TRow::NoMatch ? Editors(args) : row);
}

bool DXCompTrans(TkelComponent Component, IkelTranslator* Translator, TkelLog* Log)
{
    // Short-circuit: the bar rows run only when the grid and editor rows answered false, each call
    // with its own blocker.
    return DXQGCompTrans(Component, Translator, Log) || DXBCompTrans(Component, Translator, Log);
}
