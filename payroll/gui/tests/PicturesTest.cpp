// Pictures of the kit on the offscreen platform, written to PNG files (folder
// payrollGui_png under the working directory) to be looked at: a base form
// with a grid in style "kv" over employees in an embedded database, the style
// picker, the OK/Cancel dialog, captions cut with "...", and dock title bars.
#include "Frm_KorVane.h"
#include "Frm_KorVaneOkCancel.h"
#include "Frm_Styl.h"
#include "dxDockControlKorVaneView.h"
#include "un_dxdbgridstyle.h"
#include "un_wobDBGrid.h"
#include "wobcxControls.h"

#include "AlgDatabase.h"
#include "DataSet.h"
#include "Handles.h"
#include "UniKv.h"
#include "tests/PayrollTestDatabase.h"

#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QFormLayout>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// Creates the output folder under the working directory when needed (mkpath also succeeds when it
// exists) and saves the grabbed widget; a failed save fails the test but does not stop it.
void SavePng(QWidget* Widget, const QString& Name)
{
    QDir().mkpath(QStringLiteral("payrollGui_png"));
    EXPECT_TRUE(Widget->grab().save(QStringLiteral("payrollGui_png/") + Name + QStringLiteral(".png")));
}

// Shows the widget and runs pending events, so layouts and first paints are done before a picture
// is grabbed or a geometry is read.
void Show(QWidget* Widget)
{
    Widget->show();
    QApplication::processEvents();
}

// A small form on the kit's base form: a toolbar above a grid that shows its group panel.
class TEmployeesForm : public TFrmKorVane {
public:
    explicit TEmployeesForm(QWidget* Owner = nullptr)
        : TFrmKorVane(Owner), ToolBar(new QToolBar(this)), Grid(new TwobDBGrid(this))
    {
        setWindowTitle(QStringLiteral("Werknemers"));
        // The actions end with a separator, which BaseFormWithGridInStyleKv expects the kit to
        // hide.
        ToolBar->addAction(QStringLiteral("Nieuw"));
        ToolBar->addSeparator();
        ToolBar->addAction(QStringLiteral("Wijzigen"));
        ToolBar->addAction(QStringLiteral("Verwijderen"));
        ToolBar->addSeparator();
        // The layout takes the form as parent, so creating it installs it; the grid gets stretch 1
        // and takes the height the toolbar leaves.
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(4, 4, 4, 4);
        layout->addWidget(ToolBar);
        layout->addWidget(Grid, 1);
        Grid->SetShowGroupPanel(true);
        Grid->SetGroupPanelText("Sleep een kolomkop hierheen om op die kolom te groeperen");
    }
    QToolBar* ToolBar;
    TwobDBGrid* Grid;
};

TEST(Pictures, BaseFormWithGridInStyleKv)
{
    // Styles are registered before ApplyGridStyles is called on the form below.
    RegisterDefaultGridStyles();
    // The database is built from the schema plus the employee rows in the SQL file.
    TPayrollTestDatabase database({TPayrollTestDatabase::Schema, "payroll/gui/tests/data/employees.sql"});
    rtl::Owned<TUniKvQuery> query(AlgCreateQuery(DefaultDatabaseName));
    query->SQL()->SetText("select PE_WERKNEMERNUMMER, PE_NAAM, PE_INITIALEN, PE_PLAATS, PE_GEBOORTEDATUM "
                          "from TBL_WERKNEMER_NAW order by PE_WERKNEMERNUMMER");
    query->Open();
    const std::pair<const char*, const char*> labels[] = {{"PE_WERKNEMERNUMMER", "Nummer"},
                                                          {"PE_NAAM", "Naam"},
                                                          {"PE_INITIALEN", "Voorletters"},
                                                          {"PE_PLAATS", "Woonplaats"},
                                                          {"PE_GEBOORTEDATUM", "Geboortedatum"}};
    // The labels are set after Open, on the fields of the open query.
    for (auto [field, label] : labels)
        query->FieldByName(field)->SetDisplayLabel(label);
    rtl::Owned<db::TDataSource> source(rtl::New<db::TDataSource>());
    source->SetDataSet(query.Get());

    // Declared after the query and the source, the form is destroyed before both.
    std::unique_ptr<TEmployeesForm> form(CreateForm<TEmployeesForm>());
    form->Grid->SetDataSource(source.Get());
    form->resize(620, 330);
    Show(form.get());
    // Sections are sized to their contents only after Show, when the grid has its rows and a font
    // to measure with.
    form->Grid->View()->horizontalHeader()->resizeSections(QHeaderView::ResizeToContents);
    // The view gets focus before the styles are applied; the header colour check below expects the
    // focused colour.
    form->Grid->View()->setFocus();
    form->ApplyGridStyles();
    // Moves the current record so that a current row shows in the picture.
    query->SetRecNo(3);
    QApplication::processEvents();
    // The SQL file holds six employees; column 1 is PE_NAAM, the second selected field, and the
    // accented name in row 3 shows that UTF-8 text reaches the grid.
    EXPECT_EQ(form->Grid->Model()->rowCount(), 6);
    EXPECT_EQ(form->Grid->Model()->index(3, 1).data().toString(), QString::fromUtf8("Lefèvre"));
    EXPECT_EQ(form->Grid->HeaderColor(), FocusedHeaderColor);
    // The trailing separator of the toolbar was tidied away.
    EXPECT_FALSE(form->ToolBar->actions().last()->isVisible());
    SavePng(form.get(), QStringLiteral("base_form_grid_kv"));
    // The grid is detached from the source before the form is destroyed.
    form->Grid->SetDataSource(nullptr);
}

TEST(Pictures, StylePicker)
{
    RegisterDefaultGridStyles();
    std::unique_ptr<TFrmStyl> picker(CreateForm<TFrmStyl>());
    picker->SelectStyle("kvwhite");
    Show(picker.get());
    // With the defaults registered the picker lists four style names, with "kvwhite" selected
    // before showing.
    EXPECT_EQ(picker->Stylnames->count(), 4);
    SavePng(picker.get(), QStringLiteral("style_picker"));
}

TEST(Pictures, OkCancelDialog)
{
    std::unique_ptr<TFrmKorvaneOkCancel> dialog(CreateForm<TFrmKorvaneOkCancel>());
    dialog->setWindowTitle(QStringLiteral("Afdeling"));
    dialog->SetHtml("Nieuwe afdeling", "Geef de code en de naam van de nieuwe afdeling op.");
    // The form layout is installed on the dialog's content widget, so the two fields appear in the
    // dialog's content area.
    auto* fields = new QFormLayout(dialog->Content());
    fields->setContentsMargins(20, 12, 20, 12);
    // addRow reparents each line edit into the content widget, which then owns it.
    fields->addRow(QStringLiteral("Code"), new QLineEdit(QStringLiteral("ADM")));
    fields->addRow(QStringLiteral("Naam"), new QLineEdit(QStringLiteral("Administratie")));
    dialog->resize(420, 230);
    Show(dialog.get());
    SavePng(dialog.get(), QStringLiteral("ok_cancel_dialog"));
}

TEST(Pictures, CaptionsCutWithDots)
{
    QWidget window;
    window.setWindowTitle(QStringLiteral("Captions"));
    auto* layout = new QFormLayout(&window);
    auto* label = new TwobcxLabel;
    label->setObjectName(QStringLiteral("lblNummer"));
    // At a fixed 110 px the long caption does not fit, so the label must end in "..." and its
    // tooltip must start with the whole caption followed by " - ".
    label->setFixedWidth(110);
    label->SetHint("Het nummer in de administratie");
    label->SetCaption("Personeelsnummer van de werknemer");
    layout->addRow(label, new QLineEdit(QStringLiteral("1004")));
    auto* whole = new TwobcxLabel;
    // "Naam" fits and must be shown unchanged.
    whole->SetCaption("Naam");
    layout->addRow(whole, new QLineEdit(QString::fromUtf8("Lefèvre")));
    auto* box = new TwobcxCheckBox;
    // The check box caption is cut the same way at 170 px.
    box->setFixedWidth(170);
    box->SetCaption("Alleen actieve werknemers tonen in het overzicht");
    layout->addRow(box);
    window.resize(330, 110);
    Show(&window);
    EXPECT_TRUE(label->text().endsWith(QStringLiteral("...")));
    EXPECT_TRUE(label->toolTip().startsWith(QStringLiteral("Personeelsnummer van de werknemer - ")));
    EXPECT_EQ(whole->text(), QStringLiteral("Naam"));
    EXPECT_TRUE(box->text().endsWith(QStringLiteral("...")));
    SavePng(&window, QStringLiteral("captions_cut"));
}

TEST(Pictures, DockTitleBars)
{
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Docks"));
    window.setCentralWidget(new QPlainTextEdit);
    auto* active = new QDockWidget(QStringLiteral("Werknemers"), &window);
    auto* inactive = new QDockWidget(QStringLiteral("Selectie van de periodes"), &window);
    active->setWidget(new QListWidget);
    inactive->setWidget(new QListWidget);
    // Both docks get the kit's look before they are added; the casts below rely on it having set a
    // TKorVaneDockTitleBar as title bar widget.
    ApplyKorVaneDockLook(active);
    ApplyKorVaneDockLook(inactive);
    window.addDockWidget(Qt::LeftDockWidgetArea, active);
    window.addDockWidget(Qt::RightDockWidgetArea, inactive);
    // The offscreen platform gives no dock real focus, so one title bar is forced to the active
    // look and the other to the inactive one, and both show in the picture.
    static_cast<TKorVaneDockTitleBar*>(active->titleBarWidget())->SetForcedActive(1);
    static_cast<TKorVaneDockTitleBar*>(inactive->titleBarWidget())->SetForcedActive(0);
    window.resize(560, 260);
    Show(&window);
    SavePng(&window, QStringLiteral("dock_title_bars"));

    // The painter's other elements, in one picture: buttons in their states,
    // a tab strip with tabs, tab scroll buttons and an auto-hide bar.
    TdxDockControlKorVanePainter painter(QColor(0xF0, 0xF0, 0xF0));
    // The painter elements are drawn into an image rather than a widget, so no window is needed
    // for them.
    QImage image(360, 150, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        // The QPainter lives in this block so that painting has ended before the image is saved.
        QPainter p(&image);
        painter.DrawClient(p, QRect(0, 0, 360, 150));
        painter.DrawBorder(p, QRect(0, 0, 360, 150), false);
        int x = 10;
        // Two captions side by side, active then inactive, 175 px apart: at x 10 and x 185, each
        // 165 wide.
        for (bool activeCaption : {true, false}) {
            const QRect caption(x, 10, 165, painter.CaptionHeight() + 4);
            painter.DrawCaption(p, caption, activeCaption);
            painter.DrawCaptionText(p, caption.adjusted(4, 0, -60, 0), QStringLiteral("Eigenschappen"), activeCaption);
            // Buttons are square, 6 px shorter than the caption, and placed from the right: the
            // close button starts at caption.right() - 2 - size, and each further button moves
            // size + 2 to the left; for the first caption right() is 10 + 165 - 1 = 174.
            const int size = caption.height() - 6;
            QRect button(caption.right() - 2 - size, caption.top() + 3, size, size);
            painter.DrawCloseButton(p, button, activeCaption, false, activeCaption);
            button.translate(-(size + 2), 0);
            painter.DrawMaximizeButton(p, button, activeCaption, activeCaption, activeCaption, !activeCaption);
            button.translate(-(size + 2), 0);
            painter.DrawHideButton(p, button, activeCaption, false, false, activeCaption);
            x += 175;
        }
        // The tab height follows the height of the painter's own font.
        const int tabHeight = painter.TabHeight(QFontMetrics(TdxDockControlKorVanePainter::Font()).height());
        const QRect strip(10, 50, 300, tabHeight);
        painter.DrawTabs(p, strip, true);
        painter.DrawTab(p, QRect(12, 52, 90, tabHeight - 2), QStringLiteral("Werknemers"), true);
        painter.DrawTab(p, QRect(102, 52, 90, tabHeight - 2), QStringLiteral("Periodes"), false);
        // The scroll buttons sit 4 and 22 px right of the strip, whose right() is 309, so they
        // span 313 to 328 and 331 to 346, inside the 360 px image.
        painter.DrawTabScrollButton(p, QRect(strip.right() + 4, 52, 16, 16), true, true, false, false);
        painter.DrawTabScrollButton(p, QRect(strip.right() + 22, 52, 16, 16), false, false, false, false);
        // The bar's height comes from HideBarSize, and the bar button is 3 px shorter than the
        // bar.
        const QRect bar(10, 95, 340, painter.HideBarSize(3, 16));
        painter.DrawAutoHideBar(p, bar, dsBottom, 3);
        painter.DrawAutoHideBarButton(p, QRect(14, 95, 100, bar.height() - 3), QStringLiteral("Selectie"), dsBottom);
    }
    // The folder is made again because this image is saved directly, not through SavePng.
    QDir().mkpath(QStringLiteral("payrollGui_png"));
    EXPECT_TRUE(image.save(QStringLiteral("payrollGui_png/dock_painter_elements.png")));
}

}  // namespace
