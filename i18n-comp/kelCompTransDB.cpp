#include "kelCompTransDB.h"

#include "Component.h"
#include "Object.h"
#include "Widgets.h"
#include "kelQtComponent.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDockWidget>
#include <QFileDialog>
#include <QFontComboBox>
#include <QFontDialog>
#include <QGroupBox>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMetaProperty>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <algorithm>
#include <cctype>
#include <initializer_list>
#include <iterator>

using namespace kelCompTrans;

namespace {

std::string S(const QString& Text)
{
    return Text.toStdString();
}

QString Q(const std::string& Text)
{
    return QString::fromStdString(Text);
}

std::string T(IkelTranslator* Translator, const QString& Text)
{
    return Translator->Translate(S(Text));
}

bool SameName(const char* ClassName, const std::string& Name)
{
    std::string_view name(ClassName);
    auto equal = [&Name](std::string_view candidate) {
        return std::equal(candidate.begin(), candidate.end(), Name.begin(), Name.end(),
                          [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) ==
                                                      std::tolower(static_cast<unsigned char>(b)); });
    };
    if (equal(name))
        return true;
    size_t colon = name.rfind("::");
    return colon != std::string_view::npos && equal(name.substr(colon + 2));
}

// The text Qt shows as an action's tool tip when the action has none of its own.
QString DerivedToolTip(const QString& Text)
{
    QString stripped = Text;
    stripped.remove(QStringLiteral("..."));
    for (qsizetype i = 0; i < stripped.size(); ++i)
        if (stripped.at(i) == u'&')
            stripped.remove(i, 1);
    return stripped.trimmed();
}

// The action's own tool tip: empty when Qt derives it from the text.
QString OwnToolTip(const QAction* Action)
{
    QString tip = Action->toolTip();
    return tip == DerivedToolTip(Action->text()) ? QString() : tip;
}

// ---------------------------------------------------------------- the rule table

struct TRuleArgs {
    TkelComponent Component;
    QObject* Object;  // nil for components that are not Qt objects
    TkelCustomTranslate* Translator;
};

struct TRule {
    bool (*Test)(const TRuleArgs&);
    bool (*Apply)(const TRuleArgs&);
};

template <class C>
C* As(const TRuleArgs& A)
{
    return qobject_cast<C*>(A.Object);
}

template <class... C>
bool IsAny(const TRuleArgs& A)
{
    return ((qobject_cast<C*>(A.Object) != nullptr) || ...);
}

bool Named(const TRuleArgs& A, std::initializer_list<const char*> Names)
{
    return std::any_of(Names.begin(), Names.end(), [&A](const char* name) { return IsOrInherits(A.Component, name); });
}

bool Nothing(const TRuleArgs&)
{
    return true;
}

bool PlainHintRule(const TRuleArgs& A)
{
    PlainHint(A.Object, A.Translator);
    return true;
}

// Caption and hint of a widget whose caption is read by Get and written by Set.
template <class W, class Get, class Set>
bool CaptionAndHintOf(const TRuleArgs& A, Get get, Set set)
{
    W* widget = As<W>(A);
    CaptionAndHint(
        widget, A.Translator, [&] { return S((widget->*get)()); }, [&](const std::string& text) { (widget->*set)(Q(text)); });
    return true;
}

bool ButtonCaptionAndHint(const TRuleArgs& A)
{
    return CaptionAndHintOf<QAbstractButton>(A, &QAbstractButton::text, &QAbstractButton::setText);
}

bool LabelCaptionAndHint(const TRuleArgs& A)
{
    return CaptionAndHintOf<QLabel>(A, &QLabel::text, &QLabel::setText);
}

bool GroupCaptionAndHint(const TRuleArgs& A)
{
    return CaptionAndHintOf<QGroupBox>(A, &QGroupBox::title, &QGroupBox::setTitle);
}

// The hint, then the further texts that Rest translates.
template <class W, class Rest>
bool HintThen(const TRuleArgs& A, Rest rest)
{
    HintOnly(A.Object, A.Translator);
    rest(As<W>(A));
    return true;
}

// ---- tests that need more than a class

bool IsSubMenu(const QObject* Object)
{
    auto* menu = qobject_cast<const QMenu*>(Object);
    return menu && !menu->menuAction()->associatedObjects().isEmpty();
}

bool IsMenuItem(const TRuleArgs& A)
{
    if (IsSubMenu(A.Object))
        return true;
    auto* action = As<QAction>(A);
    if (!action)
        return false;
    const QList<QObject*> users = action->associatedObjects();
    return std::any_of(users.begin(), users.end(), [](QObject* user) {
        return qobject_cast<QMenu*>(user) || qobject_cast<QMenuBar*>(user);
    });
}

// A window of the program: a dialog, a main window or a widget without
// parent; not a menu or a stock dialog (a floating tool bar or dock is no form).
bool IsForm(const TRuleArgs& A)
{
    auto* widget = As<QWidget>(A);
    if (!widget || !widget->isWindow() || IsAny<QMenu, QFileDialog, QFontDialog>(A))
        return false;
    return IsAny<QDialog, QMainWindow>(A) || !widget->parentWidget();
}

// A container widget of the program: a plain QWidget, or a class of the
// program's derived from it directly, that is neither a window nor a tab page.
bool IsFrame(const TRuleArgs& A)
{
    auto* widget = As<QWidget>(A);
    if (!widget || widget->isWindow() || IsTabPage(widget) || IsAny<gui::TLabeledEdit>(A))
        return false;
    const QMetaObject* meta = widget->metaObject();
    while (meta && meta != &QWidget::staticMetaObject && meta->className()[0] != 'Q')
        meta = meta->superClass();
    return meta == &QWidget::staticMetaObject;
}

// ---- rules with more than one step

bool MenuItemRule(const TRuleArgs& A)
{
    QAction* action = IsSubMenu(A.Object) ? As<QMenu>(A)->menuAction() : As<QAction>(A);
    if (action->isSeparator() || action->text() == QLatin1String("-"))
        return true;
    std::string caption = S(action->text());
    std::string hint = S(OwnToolTip(action));
    TransActionComp(gui::LinkedAction(action), caption, hint, A.Translator);
    action->setText(Q(caption));
    action->setToolTip(Q(hint));
    return true;
}

bool ActionRule(const TRuleArgs& A)
{
    auto* action = As<QAction>(A);
    action->setToolTip(Q(T(A.Translator, OwnToolTip(action))));
    action->setText(Q(T(A.Translator, action->text())));
    return true;
}

// Blanks and control characters off both ends.
QString Trimmed(const QString& Text)
{
    qsizetype first = 0;
    qsizetype last = Text.size();
    while (first < last && Text.at(first).unicode() <= u' ')
        ++first;
    while (last > first && Text.at(last - 1).unicode() <= u' ')
        --last;
    return Text.mid(first, last - first);
}

bool MemoRule(const TRuleArgs& A)
{
    return HintThen<QPlainTextEdit>(A, [&](QPlainTextEdit* memo) {
        memo->setPlainText(Q(TranslateValue(A.Translator, S(Trimmed(memo->toPlainText())))));
    });
}

bool EditRule(const TRuleArgs& A)
{
    return HintThen<QLineEdit>(A, [&](QLineEdit* edit) { edit->setText(Q(TranslateValue(A.Translator, S(edit->text())))); });
}

bool MaskEditRule(const TRuleArgs& A)
{
    return HintThen<QLineEdit>(A, [&](QLineEdit* edit) {
        edit->setInputMask(Q(TranslateValue(A.Translator, S(edit->inputMask()))));
        edit->setText(Q(TranslateValue(A.Translator, S(edit->text()))));
    });
}

bool ListBoxRule(const TRuleArgs& A)
{
    return HintThen<QListWidget>(A, [&](QListWidget* list) {
        for (int i = 0; i < list->count(); ++i)
            list->item(i)->setText(Q(T(A.Translator, list->item(i)->text())));
    });
}

bool ComboBoxRule(const TRuleArgs& A)
{
    return HintThen<QComboBox>(A, [&](QComboBox* combo) { ComboBoxTexts(combo, A.Translator); });
}

void TranslateItem(QTableWidgetItem* Item, IkelTranslator* Translator)
{
    if (Item)
        Item->setText(Q(T(Translator, Item->text())));
}

// Every cell, column by column; the header items are the fixed cells (the
// row header as column -1, the column header as row -1).
bool StringGridRule(const TRuleArgs& A)
{
    return HintThen<QTableWidget>(A, [&](QTableWidget* grid) {
        for (int column = -1; column < grid->columnCount(); ++column) {
            for (int row = -1; row < grid->rowCount(); ++row) {
                if (column < 0 && row >= 0)
                    TranslateItem(grid->verticalHeaderItem(row), A.Translator);
                else if (row < 0 && column >= 0)
                    TranslateItem(grid->horizontalHeaderItem(column), A.Translator);
                else if (row >= 0)
                    TranslateItem(grid->item(row, column), A.Translator);
            }
        }
    });
}

// The clients of a bar, depth first: a client that is no component of its own
// (an action made by the bar, a sub-menu without a name) gets its caption
// translated; named actions and menus are translated when the walk reaches them.
void TranslateClients(const QList<QAction*>& Clients, IkelTranslator* Translator)
{
    for (QAction* client : Clients) {
        QMenu* menu = client->menu();
        if (!IsQtComponent(client) && !(menu && IsQtComponent(menu)))
            client->setText(Q(T(Translator, client->text())));
        if (menu)
            TranslateClients(menu->actions(), Translator);
    }
}

bool BarManagerRule(const TRuleArgs& A)
{
    auto* manager = As<gui::TBarManager>(A);
    for (int i = 0; i < manager->BarCount(); ++i)
        if (QWidget* bar = manager->Bar(i))
            TranslateClients(bar->actions(), A.Translator);
    return true;
}

bool TabControlRule(const TRuleArgs& A)
{
    return HintThen<QTabBar>(A, [&](QTabBar* tabs) {
        for (int i = 0; i < tabs->count(); ++i)
            tabs->setTabText(i, Q(T(A.Translator, tabs->tabText(i))));
    });
}

bool TabSheetRule(const TRuleArgs& A)
{
    TabSheetCaptionAndHint(As<QWidget>(A), A.Translator);
    return true;
}

// The whole text is translated as one; line i of the translation replaces
// line i of the editor, and lines beyond the editor's last are appended.
bool RichEditRule(const TRuleArgs& A)
{
    return HintThen<QTextEdit>(A, [&](QTextEdit* edit) {
        QTextDocument* document = edit->document();
        const QStringList lines = Q(TranslateValue(A.Translator, S(edit->toPlainText()))).split(u'\n');
        for (qsizetype i = 0; i < lines.size(); ++i) {
            QTextBlock block = document->findBlockByNumber(static_cast<int>(i));
            QTextCursor cursor(document);
            if (block.isValid()) {
                cursor.setPosition(block.position());
                cursor.setPosition(block.position() + block.length() - 1, QTextCursor::KeepAnchor);
            } else {
                cursor.movePosition(QTextCursor::End);
                cursor.insertBlock();
            }
            cursor.insertText(lines.at(i));
        }
    });
}

bool TreeViewRule(const TRuleArgs& A)
{
    return HintThen<QTreeWidget>(A, [&](QTreeWidget* tree) {
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            (*it)->setText(0, Q(T(A.Translator, (*it)->text(0))));
    });
}

bool ListViewRule(const TRuleArgs& A)
{
    return HintThen<QTreeWidget>(A, [&](QTreeWidget* list) {
        QTreeWidgetItem* header = list->headerItem();
        for (int column = 0; column < list->columnCount(); ++column)
            header->setText(column, Q(T(A.Translator, header->text(column))));
        for (QTreeWidgetItemIterator it(list); *it; ++it)
            for (int column = 0; column < list->columnCount(); ++column)
                (*it)->setText(column, Q(T(A.Translator, (*it)->text(column))));
    });
}

// The shown message, then the panels: the labels the bar holds that are no
// components of their own.
bool StatusBarRule(const TRuleArgs& A)
{
    return HintThen<QStatusBar>(A, [&](QStatusBar* bar) {
        if (!bar->currentMessage().isEmpty())
            bar->showMessage(Q(T(A.Translator, bar->currentMessage())));
        for (QLabel* panel : bar->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly))
            if (!IsQtComponent(panel))
                panel->setText(Q(T(A.Translator, panel->text())));
    });
}

bool DBGridRule(const TRuleArgs& A)
{
    PlainHint(A.Object, A.Translator);
    auto* grid = As<QTableView>(A);
    QAbstractItemModel* model = grid ? grid->model() : nullptr;
    for (int column = 0; model && column < model->columnCount(); ++column)
        model->setHeaderData(column, Qt::Horizontal,
                             Q(T(A.Translator, model->headerData(column, Qt::Horizontal).toString())));
    return true;
}

bool DBCheckBoxRule(const TRuleArgs& A)
{
    return As<QAbstractButton>(A) ? ButtonCaptionAndHint(A) : true;
}

bool OpenDialogRule(const TRuleArgs& A)
{
    auto* dialog = As<QFileDialog>(A);
    dialog->setWindowTitle(Q(T(A.Translator, dialog->windowTitle())));
    return true;
}

// Component string translation: the string properties that the program's
// own classes declare (never Qt's own: style sheets, masks, formats, paths),
// from the last to the first.
void TranslateQtStrings(QObject* Object, IkelTranslator* Translator)
{
    for (const QMetaObject* meta = Object->metaObject(); meta && meta->className()[0] != 'Q';
         meta = meta->superClass()) {
        for (int i = meta->propertyCount() - 1; i >= meta->propertyOffset(); --i) {
            QMetaProperty property = meta->property(i);
            if (property.metaType().id() != QMetaType::QString || !property.isWritable())
                continue;
            QString value = property.read(Object).toString();
            if (!value.isEmpty())
                property.write(Object, Q(T(Translator, value)));
        }
    }
}

// The published string properties of a runtime component, last to first, but
// its Name.
void TranslateRtlStrings(rtl::TComponent* Component, IkelTranslator* Translator)
{
    const auto& properties = Component->ClassType().Properties();
    for (auto it = properties.rbegin(); it != properties.rend(); ++it) {
        const rtl::PropInfo& property = **it;
        bool isString = property.kind == rtl::TypeKind::String || property.kind == rtl::TypeKind::LString;
        if (!isString || !property.Readable() || !property.Writable() || SameName(property.name.c_str(), "Name"))
            continue;
        std::string value = rtl::GetStrProp(Component, property);
        if (!value.empty())
            rtl::SetStrProp(Component, property, Translator->Translate(value));
    }
}

bool StringTransRule(const TRuleArgs& A)
{
    if (!A.Translator->StringTransEnabled())
        return false;
    if (A.Object)
        TranslateQtStrings(A.Object, A.Translator);
    else if (rtl::TComponent* component = A.Component.AsComponent())
        TranslateRtlStrings(component, A.Translator);
    return false;
}

bool Always(const TRuleArgs&)
{
    return true;
}

const TRule kRules[] = {
    // 1 form
    {IsForm, [](const TRuleArgs& A) { return CaptionAndHintOf<QWidget>(A, &QWidget::windowTitle, &QWidget::setWindowTitle); }},
    // 2 frame, menu bar and pop-up menu
    {[](const TRuleArgs& A) { return IsFrame(A) || IsAny<QMenuBar>(A) || (IsAny<QMenu>(A) && !IsSubMenu(A.Object)); }, Nothing},
    // 3 menu item
    {IsMenuItem, MenuItemRule},
    // 4 label
    {[](const TRuleArgs& A) { return IsAny<QLabel>(A) && !IsAny<gui::TBoundLabel>(A) && As<QLabel>(A)->pixmap().isNull(); },
     LabelCaptionAndHint},
    // 5 edit
    {[](const TRuleArgs& A) { return IsAny<QLineEdit>(A) && As<QLineEdit>(A)->inputMask().isEmpty(); }, EditRule},
    // 6 memo
    {IsAny<QPlainTextEdit>, MemoRule},
    // 7-9 button, check box, radio button
    {IsAny<QPushButton>, ButtonCaptionAndHint},
    {IsAny<QCheckBox>, ButtonCaptionAndHint},
    {IsAny<QRadioButton>, ButtonCaptionAndHint},
    // 10 list box
    {IsAny<QListWidget>, ListBoxRule},
    // 11 combo box (a font combo's items are font names)
    {[](const TRuleArgs& A) { return IsAny<QComboBox>(A) && !IsAny<QFontComboBox>(A); }, ComboBoxRule},
    // 12 scroll bar
    {IsAny<QScrollBar>, Nothing},
    // 13 group box
    {[](const TRuleArgs& A) { return IsAny<QGroupBox>(A) && !IsAny<gui::TRadioGroup>(A); }, GroupCaptionAndHint},
    // 14 radio group: its items are not translated
    {IsAny<gui::TRadioGroup>, GroupCaptionAndHint},
    // 15 panel
    {IsAny<gui::TPanel>, [](const TRuleArgs& A) { return CaptionAndHintOf<gui::TPanel>(A, &gui::TPanel::Caption, &gui::TPanel::SetCaption); }},
    // 16 action list: its actions are components of their own
    {IsAny<QActionGroup>, Nothing},
    // 17 action
    {IsAny<QAction>, ActionRule},
    // 18 string grid
    {IsAny<QTableWidget>, StringGridRule},
    // 19 masked edit
    {IsAny<QLineEdit>, MaskEditRule},
    // 20 image
    {[](const TRuleArgs& A) { return IsAny<QLabel>(A) && !As<QLabel>(A)->pixmap().isNull(); }, PlainHintRule},
    // 21 bevel: a bare frame
    {[](const TRuleArgs& A) { return A.Object && A.Object->metaObject() == &QFrame::staticMetaObject; }, PlainHintRule},
    // 22 splitter, labelled edit (its label is a component of its own)
    {IsAny<QSplitter, gui::TLabeledEdit>, Nothing},
    // 23 bound label
    {IsAny<gui::TBoundLabel>, LabelCaptionAndHint},
    // 24 action manager: the bars' clients
    {IsAny<gui::TBarManager>, BarManagerRule},
    // 25 charts (by name)
    {[](const TRuleArgs& A) { return Named(A, {"TChart", "TChartSeries"}); }, Nothing},
    // 26 tab control
    {IsAny<QTabBar>, TabControlRule},
    // 27 tab sheet
    {[](const TRuleArgs& A) { return IsTabPage(A.Object); }, TabSheetRule},
    // 28 page control
    {IsAny<QTabWidget>, PlainHintRule},
    // 29 image list (by name)
    {[](const TRuleArgs& A) { return Named(A, {"TImageList"}); }, Nothing},
    // 30 rich edit
    {[](const TRuleArgs& A) { return IsAny<QTextEdit>(A) && !IsAny<QTextBrowser>(A); }, RichEditRule},
    // 31-33 progress bar, up-down, hot key
    {IsAny<QProgressBar>, PlainHintRule},
    {IsAny<QAbstractSpinBox>, PlainHintRule},
    {IsAny<QKeySequenceEdit>, PlainHintRule},
    // 34 tree view: a tree without a header
    {[](const TRuleArgs& A) { return IsAny<QTreeWidget>(A) && As<QTreeWidget>(A)->isHeaderHidden(); }, TreeViewRule},
    // 35 list view: a tree with a header
    {IsAny<QTreeWidget>, ListViewRule},
    // 36 tool bar
    {IsAny<QToolBar>, Nothing},
    // 37 tool button
    {IsAny<QToolButton>, ButtonCaptionAndHint},
    // 38 cool bar (by name)
    {[](const TRuleArgs& A) { return Named(A, {"TCoolBar"}); }, Nothing},
    // 39 status bar
    {IsAny<QStatusBar>, StatusBarRule},
    // 40 timer, data source
    {[](const TRuleArgs& A) { return IsAny<QTimer>(A) || Named(A, {"TDataSource"}); }, Nothing},
    // 41 data grid: a table view over a model, or a class of that name
    {[](const TRuleArgs& A) { return IsAny<QTableView>(A) || Named(A, {"TDBGrid"}); }, DBGridRule},
    // 42 data-bound edit (by name)
    {[](const TRuleArgs& A) { return Named(A, {"TDBEdit"}); }, PlainHintRule},
    // 43 data-bound check box (by name)
    {[](const TRuleArgs& A) { return Named(A, {"TDBCheckBox"}); }, DBCheckBoxRule},
    // 44-46 data access (by name), our own data-access classes included
    {[](const TRuleArgs& A) {
         return Named(A, {"TTable", "TQuery", "TStoredProc", "TDatabase", "TSession", "TBatchMove", "TUpdateSQL",
                          "TDataSet", "TField", "TFbConnection", "TFbTransaction"});
     },
     Nothing},
    {[](const TRuleArgs& A) {
         return Named(A, {"TNestedTable", "TIBTable", "TIBQuery", "TIBStoredProc", "TIBDatabase", "TIBTransaction",
                          "TIBUpdateSQL", "TIBDataSet"});
     },
     Nothing},
    {[](const TRuleArgs& A) {
         return Named(A, {"TIBSQL", "TIBDatabaseInfo", "TIBSQLMonitor", "TIBEvents", "TIBExtract", "TIBClientDataSet",
                          "TIBTimer"});
     },
     Nothing},
    // 47 browser
    {[](const TRuleArgs& A) { return IsAny<QTextBrowser>(A) || Named(A, {"TWebBrowser"}); }, PlainHintRule},
    // 48 open and save dialogs
    {IsAny<QFileDialog>, OpenDialogRule},
    // 49 find, replace and font dialogs
    {[](const TRuleArgs& A) { return IsAny<QFontDialog>(A) || Named(A, {"TFindDialog", "TReplaceDialog"}); }, Nothing},
    // 50 any other component
    {Always, StringTransRule},
};

}  // namespace

// ---------------------------------------------------------------- public routines

bool CompTransRules(TkelComponent Component, TkelCustomTranslate* Translator, TkelLog*)
{
    const TRuleArgs args{Component, QtObject(Component), Translator};
    for (const TRule& rule : kRules) {
        if (!rule.Test(args))
            continue;
        const TRuleSignalBlocker blocker(args.Object);
        return rule.Apply(args);
    }
    return false;
}

bool DefaultCompTrans(TkelComponent Component, TkelCustomTranslate* Translator, TkelLog*)
{
    if (!Translator->CompTransRules())
        Translator->SetCompTransRules(CompTransRules);
    return Translator->TranslateComponent(Component);
}

bool IsOrInherits(TkelComponent Component, const std::string& ClassName)
{
    if (QObject* object = QtObject(Component)) {
        for (const QMetaObject* meta = object->metaObject(); meta; meta = meta->superClass())
            if (SameName(meta->className(), ClassName))
                return true;
        return false;
    }
    if (rtl::TComponent* component = Component.AsComponent()) {
        for (const rtl::ClassInfo* cls = &component->ClassType(); cls; cls = cls->Parent())
            if (SameName(cls->Name().c_str(), ClassName))
                return true;
        return false;
    }
    return Component && SameName(Component.ClassName().c_str(), ClassName);
}

void TransActionComp(QAction* Action, std::string& Caption, std::string& Hint, IkelTranslator* Translator)
{
    bool captionFree = !Action || Action->text().isEmpty();
    bool hintFree = !Action || OwnToolTip(Action).isEmpty();
    if (captionFree && !Caption.empty())
        Caption = Translator->Translate(Caption);
    if (hintFree && !Hint.empty())
        Hint = Translator->Translate(Hint);
}

// ---------------------------------------------------------------- shared steps

namespace kelCompTrans {

std::string HintOf(const QObject* Object)
{
    if (auto* action = qobject_cast<const QAction*>(Object))
        return S(OwnToolTip(action));
    if (auto* widget = qobject_cast<const QWidget*>(Object))
        return S(widget->toolTip());
    return {};
}

void SetHint(QObject* Object, const std::string& Hint)
{
    if (auto* action = qobject_cast<QAction*>(Object))
        action->setToolTip(Q(Hint));
    else if (auto* widget = qobject_cast<QWidget*>(Object))
        widget->setToolTip(Q(Hint));
}

QAction* ActionOf(const QObject* Object)
{
    return gui::LinkedAction(Object);
}

bool IsTabPage(const QObject* Object)
{
    auto* page = qobject_cast<const QWidget*>(Object);
    QWidget* stack = page ? page->parentWidget() : nullptr;
    auto* tabs = stack && qobject_cast<QStackedWidget*>(stack) ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
    return tabs && tabs->indexOf(const_cast<QWidget*>(page)) >= 0;
}

void TabSheetCaptionAndHint(QWidget* Page, IkelTranslator* Translator)
{
    auto* tabs = qobject_cast<QTabWidget*>(Page->parentWidget()->parentWidget());
    const QSignalBlocker blocker(tabs);
    int index = tabs->indexOf(Page);
    std::string caption = S(tabs->tabText(index));
    std::string hint = S(tabs->tabToolTip(index));
    TransActionComp(nullptr, caption, hint, Translator);
    tabs->setTabText(index, Q(caption));
    tabs->setTabToolTip(index, Q(hint));
}

void ComboBoxTexts(QComboBox* Combo, IkelTranslator* Translator)
{
    if (Combo->isEditable())
        Combo->setEditText(Q(TranslateValue(Translator, S(Combo->currentText()))));
    int index = Combo->currentIndex();
    for (int i = 0; i < Combo->count(); ++i)
        Combo->setItemText(i, Q(T(Translator, Combo->itemText(i))));
    Combo->setCurrentIndex(index);
}


void ApplyCaptionAndHint(QObject* Object, IkelTranslator* Translator, std::string& Caption, std::string& Hint)
{
    TransActionComp(ActionOf(Object), Caption, Hint, Translator);
    SetHint(Object, Hint);
}

void HintOnly(QObject* Object, IkelTranslator* Translator)
{
    std::string caption;
    std::string hint = HintOf(Object);
    ApplyCaptionAndHint(Object, Translator, caption, hint);
}

void PlainHint(QObject* Object, IkelTranslator* Translator)
{
    SetHint(Object, Translator->Translate(HintOf(Object)));
}

std::string TranslateValue(IkelTranslator* Translator, const std::string& Text)
{
    auto* translator = dynamic_cast<TkelCustomTranslate*>(Translator);
    return translator ? translator->TranslateValue(Text) : Translator->Translate(Text);
}

TRuleSignalBlocker::TRuleSignalBlocker(QObject* Object)
    : FObject(qobject_cast<QWidget*>(Object)), FWasBlocked(FObject && FObject->blockSignals(true))
{
}

TRuleSignalBlocker::~TRuleSignalBlocker()
{
    if (FObject)
        FObject->blockSignals(FWasBlocked);
}

}  // namespace kelCompTrans
