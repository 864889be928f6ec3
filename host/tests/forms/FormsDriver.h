// Driving the forms host from a test: RunFormsHost shows its forms modally in
// a real event loop, and a timer works through the test's steps, acting on
// the windows through the window system (mouse clicks and keys go where a
// modal window lets them).
#pragma once

#include "FormsHost.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <exception>
#include <functional>
#include <string>
#include <utility>
#include <vector>

// Runs the forms host while a timer works through Steps: a step answers true
// when it is done and is tried again at the next tick until then. Steps that
// are not all done within the bound fail the run: every window is closed so
// that the host returns, and Stuck names the step.
class TDriver {
public:
    using TStep = std::pair<std::string, std::function<bool()>>;

    explicit TDriver(std::vector<TStep> Steps) : FSteps(std::move(Steps)) {}

    int Run(const std::vector<std::string>& Words)
    {
        QTimer timer;
        timer.setInterval(20);
        QObject::connect(&timer, &QTimer::timeout, [this] { Tick(); });
        timer.start();
        const int code = RunFormsHost(Words);
        timer.stop();
        if (FNext < FSteps.size() && FStuck.empty())
            FStuck = FSteps[FNext].first + " (the host ended first)";
        return code;
    }
    const std::string& Stuck() const { return FStuck; }

private:
    void Tick()
    {
        if (FBusy || FNext >= FSteps.size())
            return;
        FBusy = true;
        bool done = false;
        try {
            done = FSteps[FNext].second();
        } catch (const std::exception& E) {
            FStuck = FSteps[FNext].first + ": " + E.what();
        }
        if (done) {
            ++FNext;
            FTicks = 0;
        } else if (FStuck.empty() && ++FTicks > 1500) {
            FStuck = FSteps[FNext].first;
        }
        if (!FStuck.empty()) {
            FNext = FSteps.size();
            CloseEverything();
        }
        FBusy = false;
    }

    static void CloseEverything()
    {
        for (int round = 0; round < 16 && QApplication::activeModalWidget(); ++round)
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                dialog->reject();
        QApplication::closeAllWindows();
    }

    std::vector<TStep> FSteps;
    size_t FNext = 0;
    int FTicks = 0;
    bool FBusy = false;
    std::string FStuck;
};

// The shown, exposed window of the active modal widget, as T.
template <class T>
T* ModalShown()
{
    auto* widget = qobject_cast<T*>(QApplication::activeModalWidget());
    return widget && widget->isVisible() && widget->windowHandle() && widget->windowHandle()->isExposed() ? widget
                                                                                                         : nullptr;
}

// A click on Button through its window, as the mouse gives it: after the step
// that asks for it, from the event loop (what it opens may run a loop of its own).
inline void ClickLater(QWidget* Button)
{
    QPointer<QWidget> button(Button);
    QTimer::singleShot(0, [button] {
        if (!button)
            return;
        QWidget* window = button->window();
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, button->mapTo(window, button->rect().center()));
    });
}

inline void KeyLater(QWidget* Window, Qt::Key Key)
{
    QPointer<QWidget> window(Window);
    QTimer::singleShot(0, [window, Key] {
        if (window)
            QTest::keyClick(window->windowHandle(), Key);
    });
}
