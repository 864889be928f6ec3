/*
 * Tests two parts of the kit: the message window that LogStatus opens and reuses, and the flow
 * element with its box geometry and painting. The status tests go through the free functions
 * StatusWindow, LogStatus and FreeStatusWindow, which share one window across calls, so the
 * fixture frees it after each test. A closed status window must post a close notice to the
 * application main form and be freed, and the next LogStatus then opens a new one. The flow tests
 * check KvFlowBox numbers directly, then paint a TKvFlowElement into a transparent image and probe
 * single pixels.
 */
#include "KvStatusWindow.h"

#include "Exceptions.h"
#include "Widgets.h"

#include <QApplication>
#include <QFileDialog>
#include <QImage>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// A main form that counts the close notices it receives.
class TMainForm : public QWidget {
public:
    // Counts only events of the status-closed type; every event still goes on to QWidget::event.
    int Notices = 0;

protected:
    bool event(QEvent* e) override
    {
        // The custom message number is cast to a QEvent type so that a posted notice can be
        // recognised by comparing types.
        if (e->type() == static_cast<QEvent::Type>(WM_STATUSWINDOWCLOSED))
            ++Notices;
        return QWidget::event(e);
    }
};

class StatusWindowTest : public ::testing::Test {
protected:
    // Frees the shared window and clears the main form, because several tests register a
    // stack-allocated TMainForm that would otherwise stay registered after it is destroyed.
    void TearDown() override
    {
        FreeStatusWindow();
        SetApplicationMainForm(nullptr);
    }
};

TEST_F(StatusWindowTest, LayoutAndTexts)
{
    // A window made directly is not the shared status window; the last check shows that only
    // LogStatus sets it.
    TFrmMessageWindow window;
    EXPECT_EQ(window.windowTitle(), "Status Window");
    EXPECT_EQ(window.StatusHeader->Caption(), "Status melding");
    EXPECT_EQ(window.ErrorHeader->Caption(), "Fout meldingen");
    EXPECT_EQ(window.ErrorSave->text(), "Opslaan");
    EXPECT_EQ(window.BitBtn2->text(), "Opslaan");
    EXPECT_EQ(window.BitBtn1->text(), "Print");
    EXPECT_FALSE(window.HideMainForm);
    EXPECT_TRUE(window.DefaultFileName.empty());
    EXPECT_EQ(StatusWindow(), nullptr);  // only LogStatus's window is the status window
}

TEST_F(StatusWindowTest, LogStatusOpensOneWindowAndAddsLines)
{
    EXPECT_EQ(StatusWindow(), nullptr);
    // The en dash, percent sign and umlaut must come back unchanged from the log.
    LogStatus("Berekening gestart – 100% klaar");
    TFrmMessageWindow* window = StatusWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    // The second call must reuse the same window and append, so the log holds both texts joined by
    // a newline.
    LogStatus("Werknemer Müller");
    EXPECT_EQ(StatusWindow(), window);
    EXPECT_EQ(window->StatusLog->toPlainText(), "Berekening gestart – 100% klaar\nWerknemer Müller");
}

TEST_F(StatusWindowTest, AClosedWindowIsNeverWrittenTo)
{
    TMainForm main;
    SetApplicationMainForm(&main);
    LogStatus("eerste");
    QPointer<TFrmMessageWindow> first = StatusWindow();
    ASSERT_TRUE(first);
    // Closing through the button must clear the shared pointer at once, before any event runs.
    first->BtnClose->click();
    EXPECT_EQ(StatusWindow(), nullptr);
    // processEvents delivers the posted close notice to the main form; pending deferred deletions
    // are then sent explicitly so the window is really gone before the QPointer is checked.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(main.Notices, 1);
    EXPECT_TRUE(first.isNull());  // freed after closing

    // After the close, LogStatus must open a fresh visible window whose log holds only the new
    // line.
    LogStatus("tweede");
    ASSERT_NE(StatusWindow(), nullptr);
    EXPECT_TRUE(StatusWindow()->isVisible());
    EXPECT_EQ(StatusWindow()->StatusLog->toPlainText(), "tweede");
}

TEST_F(StatusWindowTest, HideMainFormHidesItWhileShown)
{
    TMainForm main;
    main.show();
    SetApplicationMainForm(&main);
    {
        // The window lives in this block so that its destruction can be checked to show the main
        // form again.
        TFrmMessageWindow window;
        window.HideMainForm = true;
        window.show();
        EXPECT_FALSE(main.isVisible());
    }
    EXPECT_TRUE(main.isVisible());
}

TEST_F(StatusWindowTest, CancelOnlyWhenEnabled)
{
    TFrmMessageWindow window;
    window.show();
    int cancels = 0;
    window.OnCancel = [&](QObject* sender) {
        EXPECT_EQ(sender, &window);
        ++cancels;
    };
    // Without CancelEnabled the click neither calls OnCancel nor changes the buttons.
    window.BtnCancel->click();
    EXPECT_EQ(cancels, 0);
    EXPECT_TRUE(window.BtnCancel->isVisible());
    window.CancelEnabled = true;
    // Once enabled, one click calls OnCancel with the window as sender and swaps the cancel button
    // for the close button.
    window.BtnCancel->click();
    EXPECT_EQ(cancels, 1);
    EXPECT_FALSE(window.BtnCancel->isVisible());
    EXPECT_TRUE(window.BtnClose->isVisible());
}

TEST_F(StatusWindowTest, SavesTheStatusLines)
{
    // mkdtemp replaces the X characters in place and creates the folder, so pattern then holds its
    // path.
    char pattern[] = "/tmp/kel-status-XXXXXX";
    ASSERT_TRUE(mkdtemp(pattern));
    std::string folder = pattern;
    TFrmMessageWindow window;
    window.StatusLog->appendPlainText("regel één");
    window.StatusLog->appendPlainText("regel 2");
    window.StatusError->appendPlainText("fout");
    window.DefaultFileName = folder + "/status.txt";
    // The zero-delay timer fires inside the save dialog's own event loop and accepts it once
    // BitBtn2Click opens it; with the dialog as context the call is dropped if the dialog is gone.
    QTimer::singleShot(0, window.SaveDialog1, [&] { static_cast<QDialog*>(window.SaveDialog1)->accept(); });
    window.BitBtn2Click();
    std::ifstream in(folder + "/status.txt");
    std::stringstream text;
    text << in.rdbuf();
    // Only the status lines are saved, each ending in a newline; the error line is not in the
    // file.
    EXPECT_EQ(text.str(), "regel één\nregel 2\n");

    // A rejected dialog must write nothing, so the second file must not exist afterwards.
    QTimer::singleShot(0, window.SaveDialog1, [&] { static_cast<QDialog*>(window.SaveDialog1)->reject(); });
    window.DefaultFileName = folder + "/niet.txt";
    window.BitBtn2Click();
    EXPECT_FALSE(std::filesystem::exists(folder + "/niet.txt"));
    EXPECT_THROW(window.SaveStatusLog(folder + "/geen/map.txt"), rtl::EFCreateError);
    std::filesystem::remove_all(folder);
}

// ---------------------------------------------------------------- flow element

TEST(KvFlowBox, Geometry)
{
    struct Case {
        TKvFlowType Shape;
        int Pen, W0, H0;
        TKvFlowBox Expected;
    };
    // The expected rows fit this pattern: X and Y are half the pen, W and H are the size less the
    // pen plus one with pen 0 counted as 1, and S is the smaller side; pen 4 on 100x50 gives 2, 2,
    // 97, 47, 47. Square shapes use S for both sides, centred: a circle with pen 3 on 51x100 has
    // 49x98, so Y is 1 + (98 - 49) / 2 = 25.
    const Case cases[] = {
        {stRectangle, 1, 65, 65, {0, 0, 65, 65, 65}},
        {stRectangle, 0, 65, 65, {0, 0, 65, 65, 65}},
        {stRectangle, 4, 100, 50, {2, 2, 97, 47, 47}},
        {stSquare, 1, 100, 50, {25, 0, 50, 50, 50}},
        {stCircle, 3, 51, 100, {1, 25, 49, 49, 49}},
        {stRoundSquare, 1, 10, 11, {0, 0, 10, 10, 10}},
        {stEllipse, 1, 100, 50, {0, 0, 100, 50, 50}},
    };
    for (const Case& c : cases) {
        TKvFlowBox box = KvFlowBox(c.Shape, c.Pen, c.W0, c.H0);
        // Shape and pen go into the failure message so that a failing row can be told apart.
        EXPECT_EQ(box.X, c.Expected.X) << c.Shape << "/" << c.Pen;
        EXPECT_EQ(box.Y, c.Expected.Y) << c.Shape << "/" << c.Pen;
        EXPECT_EQ(box.W, c.Expected.W) << c.Shape << "/" << c.Pen;
        EXPECT_EQ(box.H, c.Expected.H) << c.Shape << "/" << c.Pen;
        EXPECT_EQ(box.S, c.Expected.S) << c.Shape << "/" << c.Pen;
    }
}

TEST(KvFlowBox, DiamondCorners)
{
    // The points run left, top, right, bottom and back to the left corner to close the outline; on
    // a 65 box each middle is 65 / 2 = 32.
    std::vector<QPoint> points = KvRuitPoints(KvFlowBox(stRuit, 1, 65, 65));
    std::vector<QPoint> expected = {{0, 32}, {32, 0}, {65, 32}, {32, 65}, {0, 32}};
    EXPECT_EQ(points, expected);
}

QImage Render(TKvFlowElement& element)
{
    // The image starts transparent so that unpainted pixels keep alpha 0 and show where the shape
    // does not reach.
    QImage image(element.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    element.PaintOn(painter);
    return image;
}

TEST(KvFlowElement, DefaultsAndStyle)
{
    TKvFlowElement element;
    EXPECT_EQ(element.size(), QSize(65, 65));
    EXPECT_EQ(element.Shape(), stRectangle);
    QImage image = Render(element);
    // Default rectangle: black outline on the corner pixels, white fill in the middle.
    EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(64, 64), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(32, 32), QColor(Qt::white));

    QPen pen(Qt::red, 1);
    element.SetPen(pen);
    // Changing the local pen after SetPen must not change the drawing, so the element keeps its
    // own pen.
    pen.setColor(Qt::blue);  // a copy was taken
    element.SetBrush(QBrush(Qt::green));
    image = Render(element);
    EXPECT_EQ(image.pixelColor(0, 10), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(32, 32), QColor(Qt::green));
}

TEST(KvFlowElement, ShapesDrawWhereTheyShould)
{
    TKvFlowElement element;
    // On 100x50 the ellipse leaves the corners empty, and the square is 50x50 centred from x 25,
    // so x 10 lies outside it and x 25 is its left border.
    element.resize(100, 50);
    element.SetShape(stEllipse);
    QImage image = Render(element);
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);  // corner outside the ellipse
    EXPECT_EQ(image.pixelColor(50, 25), QColor(Qt::white));
    element.SetShape(stSquare);
    image = Render(element);
    EXPECT_EQ(image.pixelColor(10, 25).alpha(), 0);  // left of the centred square
    EXPECT_EQ(image.pixelColor(25, 25), QColor(Qt::black));
    element.SetShape(stRuit);
    image = Render(element);
    // The diamond touches the middle of each edge and is not filled.
    EXPECT_EQ(image.pixelColor(0, 25), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(50, 0), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(50, 25).alpha(), 0);  // the diamond is an outline
}

TEST(KvFlowElement, MouseEventsReachTheHandlers)
{
    TKvFlowElement element;
    int downs = 0;
    element.OnMouseDown = [&](QWidget* sender, QMouseEvent*) {
        EXPECT_EQ(sender, &element);
        ++downs;
    };
    // A press at (5, 5) sent straight to the element must reach OnMouseDown once, with the element
    // as sender.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&element, &press);
    EXPECT_EQ(downs, 1);
}

}  // namespace
