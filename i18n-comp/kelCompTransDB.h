// The translator's component rules for Qt forms and data modules: which texts
// of a component of each kind are translated, tried in a fixed order, the
// first matching rule deciding. docs/architecture.md maps each rule's
// component kind onto its Qt class (or ours) and properties.
//
// Conventions of the rules:
//   - A control's caption is its shown text (window title, button or label
//     text, group title, tab text); its hint is its tool tip. An action's hint
//     is its own tool tip (not the one Qt derives from its text).
//   - A control's action is what LinkedAction (Widgets.h) answers: a tool
//     button's default action, a push button's or a bar item's linked action.
//   - Values (edit texts, input masks) go through TranslateValue: looked up as
//     they stand and never marked.
//   - A rule runs with the component's signals blocked (widgets), so that
//     translating a form runs none of the program's change handlers. Actions
//     keep theirs: buttons and bar items follow their action through them.
#pragma once

#include "kelTranslate.h"

#include <string>

class QAction;
class QComboBox;
class QObject;
class QWidget;

// The hook (when set; it answers whether it handled Component), then these
// rules when it did not, then Translate on every owned component; answers
// whether the hook or a rule handled Component. Makes this library's rule
// table the translator's when it has none.
bool DefaultCompTrans(TkelComponent Component, TkelCustomTranslate* Translator, TkelLog* Log);

// The rule table: applies the first rule that Component matches and answers
// its answer (false for the last rule, which catches every component). Install
// it with Translator->SetCompTransRules(CompTransRules).
bool CompTransRules(TkelComponent Component, TkelCustomTranslate* Translator, TkelLog* Log);

// Whether the class of Component, or one of its ancestors, is called
// ClassName, compared without regard to case. A class inside a namespace
// matches by its name with and without the namespace.
bool IsOrInherits(TkelComponent Component, const std::string& ClassName);

// Translates a caption and a hint unless Action supplies them: without an
// action each non-empty text is translated; with an action, the caption only
// when the action's own text is empty and the hint only when its own tool tip
// is.
void TransActionComp(QAction* Action, std::string& Caption, std::string& Hint, IkelTranslator* Translator);

// ---------------------------------------------------------------- steps shared with other rule sets

namespace kelCompTrans {

// The hint of a widget (its tool tip) or of an action (its own tool tip).
std::string HintOf(const QObject* Object);
void SetHint(QObject* Object, const std::string& Hint);

// The caption and hint of Object, read through Get and written through Set,
// translated by TransActionComp with Object's linked action.
template <class Get, class Set>
void CaptionAndHint(QObject* Object, IkelTranslator* Translator, Get get, Set set);
// The hint alone, with Object's linked action.
void HintOnly(QObject* Object, IkelTranslator* Translator);
// The hint translated always, whatever the action.
void PlainHint(QObject* Object, IkelTranslator* Translator);
// A value through Translator's TranslateValue (Translate for a translator of
// another kind).
std::string TranslateValue(IkelTranslator* Translator, const std::string& Text);
// Blocks the signals of Object while a rule runs, when it is a widget.
class TRuleSignalBlocker {
public:
    explicit TRuleSignalBlocker(QObject* Object);
    ~TRuleSignalBlocker();
    TRuleSignalBlocker(const TRuleSignalBlocker&) = delete;
    TRuleSignalBlocker& operator=(const TRuleSignalBlocker&) = delete;

private:
    QObject* FObject;
    bool FWasBlocked;
};

QAction* ActionOf(const QObject* Object);
// Whether Object is a page of a tab widget, and the page's caption (its tab's
// text) and hint (its tab's tool tip) translated, no action involved.
bool IsTabPage(const QObject* Object);
void TabSheetCaptionAndHint(QWidget* Page, IkelTranslator* Translator);
// A combo box's edit text (as a value, when it can be edited) and its items,
// the selected index kept.
void ComboBoxTexts(QComboBox* Combo, IkelTranslator* Translator);
void ApplyCaptionAndHint(QObject* Object, IkelTranslator* Translator, std::string& Caption, std::string& Hint);

template <class Get, class Set>
void CaptionAndHint(QObject* Object, IkelTranslator* Translator, Get get, Set set)
{
    std::string caption = get();
    std::string hint = HintOf(Object);
    ApplyCaptionAndHint(Object, Translator, caption, hint);
    set(caption);
}

}  // namespace kelCompTrans
