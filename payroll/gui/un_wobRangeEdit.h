// An edit box for lists of numbers and number ranges ("1,3-5") that turns its
// text into an SQL condition on a field. Only digits, ",", "-" and the editing
// keys can be typed; what else arrives (pasted text) is refused by the
// validation, which also runs when the focus leaves the edit.
#pragma once

#include "un_wobAbout.h"

#include <QLineEdit>

#include <string>

// True when Text converts to an integer.
bool IntegerTextValid(const std::string& Text);

// Raises rtl::Exception for the first bad item of the comma text: a range
// whose start is missing or no integer ("U moet een startwaarde opgeven."),
// whose end (up to 100 characters after the "-") is missing or no integer ("U
// moet een eindwaarde opgeven.") or whose start is not below its end ("De
// startwaarde moet kleiner zijn dan de eindwaarde."); a single item that is no
// integer ("'<item>' is not a number or a range of numbers."). Empty items pass.
void ValidateRangeText(const std::string& Text);

// The condition on FieldName for Text: "((F=1) or ((F>=3) and (F<=5)))" for
// "1,3-5"; "()" when every item is empty; empty for an empty text. Raises as
// ValidateRangeText for a bad item (no condition is made).
std::string RangeSqlText(const std::string& Text, const std::string& FieldName);

class TwobRangeEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TwobRangeEdit(QWidget* Parent = nullptr);

    const TwobAbout& About() const { return FAbout; }
    const std::string& SqlFieldName() const { return FSqlFieldName; }
    void SetSqlFieldName(const std::string& Value) { FSqlFieldName = Value; }
    // The condition for the edit's text (see RangeSqlText).
    void GetSqlText(std::string& Text) const;
    std::string SqlText() const;
    // Raises for a bad item (see ValidateRangeText).
    void ValidateRanges() const;

protected:
    void keyPressEvent(QKeyEvent* Event) override;
    void focusOutEvent(QFocusEvent* Event) override;

private:
    TwobAbout FAbout{"1.1"};
    std::string FSqlFieldName;
};
