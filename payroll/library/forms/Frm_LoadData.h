// The small stay-on-top window shown while the library works for a while
// without the user: a bold title, an explanation wrapped into short lines and a
// clock that a timer moves on. Escape marks the work as cancelled for callers
// that look at it. One shared instance, shown with ShowLoadData and closed with
// CloseLoadData.
//
// Title and Explanation are markup texts: <b>, <br> and <IND x="n"> (the rest
// of the line indented by n pixels).
#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include <string>

class QLabel;
class QTimer;

class TFrmLoadData : public QWidget {
public:
    static constexpr int PictureCount = 5;

    explicit TFrmLoadData(QWidget* Parent = nullptr);
    ~TFrmLoadData() override;

    const QString& Title() const { return FTitle; }
    void SetTitle(const QString& Value);
    const QString& Explanation() const { return FExplanation; }
    void SetExplanation(const QString& Value);
    // "<br>" + Title + "<br><br>" + Explanation: what the panel shows.
    QString PanelText() const;
    QColor PanelColor() const { return FPanelColor; }
    void SetPanelColor(const QColor& Value);
    QColor FormColor() const { return FFormColor; }
    void SetFormColor(const QColor& Value);
    bool TimerEnabled() const;
    void SetTimerEnabled(bool Value);
    bool ClockVisible() const { return FClockVisible; }
    void SetClockVisible(bool Value);
    bool Cancelled() const { return FCancelled; }
    void SetCancelled(bool Value) { FCancelled = Value; }

    int ClockPicture() const { return FPicture; }
    void ResetClock();
    void StepClock(int Steps);
    void tmrStepItTimer() { StepClock(1); }

protected:
    void keyPressEvent(class QKeyEvent* Event) override;

private:
    void Changed();

    QString FTitle;
    QString FExplanation;
    QColor FPanelColor;
    QColor FFormColor;
    bool FClockVisible = false;
    bool FCancelled = false;
    int FPicture = 0;
    int FExplainWidth = 0;
    QWidget* FBackground;
    QWidget* FClock;
    QLabel* FExplain;
    QTimer* FTimer;
};

// The explanation markup of Text: pieces of at most 40 characters, cut after
// the last blank among them (else after 40), each indented and ended by a line
// break; Breaks counts them.
struct TLoadDataText {
    std::string Explanation;
    int Breaks = 0;
};
TLoadDataText WrapLoadDataText(const std::string& Text);
// The window's height for an explanation with Breaks line breaks.
int LoadDataHeight(int Breaks);

// Shows (creating when needed) the shared window with Title and Text and lets
// pending events be handled; answers it.
TFrmLoadData* ShowLoadData(const std::string& Title, const std::string& Text);
// Closes and frees the shared window; nothing when none is shown.
void CloseLoadData();
// The shared window; nil when none is shown.
TFrmLoadData* LoadDataForm();
