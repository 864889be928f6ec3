// The layout of the message forms, without a window: where the icon, the text,
// the check boxes and the buttons go, how large the form becomes, and what its
// caption and title line read. The Qt forms (kelMessageForm.h) place their
// widgets from it; tests check it with fixed text measures.
//
// Both forms start from one designed layout (client area 459 x 118, the
// Windows-style form 459 x 126) and grow or shrink around the message:
//   - the standard form keeps its width unless the buttons need more, lines
//     the buttons up from the right, and shows the title in a bold line above
//     the text;
//   - the Windows-style form fits its width to the longest line, centres the
//     buttons, and shows the title in the window caption.
// Sizes are client sizes: the window frame is the window system's.
#pragma once

#include "kelMessageDialogs.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The text measures of the form's font.
class IkelTextMetrics {
public:
    // The width of Text drawn on one line (ampersands drawn as they stand).
    virtual int TextWidth(const std::string& Text) const = 0;
    // The height of one line of the text box.
    virtual int LineHeight() const = 0;

protected:
    ~IkelTextMetrics() = default;
};

struct TkelRect {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    friend bool operator==(const TkelRect&, const TkelRect&) = default;
};

// The button of a tag: 0 Yes, 1 No, 2 OK, 3 Cancel, 4 Abort, 5 Retry, 6 Ignore,
// 7 All, 8 Yes to all, 9 No to all, 10 Help.
TkelButton ButtonOfTag(int Tag);
// The tag of a button; -1 for mbtnUnknown and mbtnCloseDlg.
int TagOfButton(TkelButton Button);
// The designed object name ("btnYes") and caption ("&Yes") of a tag.
const char* ButtonName(int Tag);
const char* ButtonCaption(int Tag);

// The designed texts that the forms translate.
extern const char* const kelNeverShowAgainCaption;  // "&Never show this message again"
// The window caption of a kind: "Question" .. "Fatal error".
const char* KindCaption(TkelMessageType MessageType);

// The text of Text as a multi-line text box holds it: lines broken at CR, LF
// and CR LF (a break at the very end starts no further line), each wrapped at
// word boundaries to Width (a word wider than Width stands on a line alone).
std::vector<std::string> WrapLines(const std::string& Text, int Width, const IkelTextMetrics& Metrics);

class TkelMessageFormLayout {
public:
    // Lays out the form of Request. NeverShowAgainCaption and KindCaption are
    // the translated designed texts.
    TkelMessageFormLayout(const TkelMessageDialogRequest& Request, const IkelTextMetrics& Metrics,
                          std::string NeverShowAgainCaption, std::string KindCaption);

    int ClientWidth = 459;
    int ClientHeight = 118;
    std::string Caption;    // the window caption
    std::string TitleText;  // the standard form's title line

    TkelRect Icon{8, 8, 41, 41};
    TkelRect Memo{56, 32, 385, 41};
    std::vector<std::string> Lines;  // the text box's lines
    TkelRect ChkNeverShowAgain{8, 96, 177, 17};
    TkelRect ChkAditionalOption{8, 81, 177, 17};
    bool ChkNeverShowAgainVisible = false;
    bool ChkAditionalOptionVisible = false;
    TkelRect Bevel{8, 80, 441, 17};    // standard form only: its top line separates the buttons
    TkelRect Title{56, 8, 393, 17};    // standard form only
    std::array<TkelRect, kelFormButtonCount> Buttons;  // by tag
    std::array<bool, kelFormButtonCount> ButtonVisible{};

    int MessageTextHeight = 0;
    int MaxLineWidth = 0;
    int ButtonCount = 1;

private:
    void LayOutBase();
    void LayOutStandard();
    void LayOutWindows();
    // MessageTextHeight from the lines at the memo's width and the visible boxes.
    void CalcTextHeight();
    void MoveButtons(int DX, int DY);
    void FitAditionalOption();
    // The width a check box draws: its box and its caption.
    int CheckBoxContentWidth(const std::string& Caption) const;

    const TkelMessageDialogRequest& FRequest;
    const IkelTextMetrics& FMetrics;
    std::string FNeverShowAgainCaption;
    std::string FKindCaption;
};
