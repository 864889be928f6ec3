// The check wizard's pages, shown on their own (nothing in the library runs a
// wizard): loading and saving, the repair boxes, the run on the result page,
// and pictures of the checks and result pages.
#include "un_wobCheckWizardPages.h"

#include "Handles.h"
#include "un_wobHtml.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <memory>

namespace {

// The wizard has three checks: the first passes, the second fails and has a repair that is
// switched on, and the third can be repaired but is not selected and has no OnCheck. The one step,
// "Controle", is what each page is tied to.
class CheckWizardPages : public ::testing::Test {
protected:
    CheckWizardPages() : FWizard(rtl::New<TwobCheckWizard>())
    {
        FWizard->Info().SetHtml("<B>Controle van de administratie</B><BR><BR>Deze wizard controleert de "
                                "loonadministratie en herstelt gevonden fouten.");
        FWizard->Checks.resize(3);
        FWizard->Checks[0].Name = "Adressen van werknemers";
        FWizard->Checks[0].OnCheck = [] { return true; };
        FWizard->Checks[1].Name = "Loonperioden zonder berekening";
        FWizard->Checks[1].CanRepair = true;
        FWizard->Checks[1].Repair = true;
        FWizard->Checks[1].OnCheck = [] { return false; };
        FWizard->Checks[1].OnRepair = [] { return true; };
        FWizard->Checks[1].Description = {"Perioden zonder berekening zijn opnieuw berekend."};
        FWizard->Checks[2].Name = "Verzuimmeldingen";
        FWizard->Checks[2].CanRepair = true;
        FWizard->Checks[2].Selected = false;
        FStep = FWizard->Items()->Add();
        FStep->SetName("Controle");
    }

    template <class Page>
    std::unique_ptr<Page> MakePage(const char* ClassName)
    {
        // CreateWizardForm takes the class name as text; the result is cast to the page type the
        // caller asks for.
        std::unique_ptr<Page> page(static_cast<Page*>(CreateWizardForm(ClassName)));
        // Turning delete-on-close off keeps Qt from deleting a closed page that the unique_ptr
        // still owns.
        page->setAttribute(Qt::WA_DeleteOnClose, false);
        page->SetWizardItem(FStep);
        page->resize(500, 330);
        return page;
    }

    static void SavePicture(QWidget& Page, const char* Name)
    {
        // The picture folder is made relative to the working folder if it is not there yet; grab
        // renders the page, and a failed save fails the test.
        QDir().mkpath("payrollGui_png");
        EXPECT_TRUE(Page.grab().save(QStringLiteral("payrollGui_png/%1.png").arg(Name)));
    }

    rtl::Owned<TwobCheckWizard> FWizard;
    TwobWizardItem* FStep;
};

}  // namespace

TEST_F(CheckWizardPages, PagesAreMadeByClassName)
{
    // An unknown class name gives a null page, and the lookup below shows that the case of the
    // name does not matter.
    EXPECT_EQ(CreateWizardForm("TfrmNoSuchPage"), nullptr);
    auto info = MakePage<TfrmCheckWizardInfo>("tfrmcheckwizardinfo");
    ASSERT_TRUE(info);
    info->LoadInformation();
    EXPECT_TRUE(info->pnlInfo->Text().contains("Controle van de administratie"));
    EXPECT_TRUE(info->pnlInfo->isVisibleTo(info.get()));
    // The page reaches its wizard through the step it was given.
    EXPECT_EQ(CheckWizardOf(*info), FWizard.Get());
}

TEST_F(CheckWizardPages, ShowingAPageTellsItsStep)
{
    std::vector<std::string> events;
    FStep->OnShow = [&](TwobWizard* wizard, TwobWizardItem* item) {
        EXPECT_EQ(wizard, FWizard.Get());
        events.push_back("show " + item->Name());
    };
    FStep->OnHide = [&](TwobWizard*, TwobWizardItem* item) { events.push_back("hide " + item->Name()); };
    auto page = MakePage<TfrmCheckWizardInfo>("TfrmCheckWizardInfo");
    page->show();
    page->hide();
    // Showing and hiding the page calls the step's OnShow and OnHide once each, in that order,
    // with the owning wizard and the step.
    EXPECT_EQ(events, (std::vector<std::string>{"show Controle", "hide Controle"}));
}

TEST_F(CheckWizardPages, ChecksPageTiesRepairBoxesToTheirChecks)
{
    auto page = MakePage<TfrmCheckWizardChecks>("TfrmCheckWizardChecks");
    page->LoadInformation();
    page->show();
    const auto& boxes = page->CheckBoxes();
    // Three check boxes plus one repair box for each of the two checks that can be repaired, each
    // repair box right after its check.
    ASSERT_EQ(boxes.size(), 5u);
    QCheckBox* loon = boxes[1];
    QCheckBox* loonRepair = boxes[2];
    QCheckBox* verzuim = boxes[3];
    QCheckBox* verzuimRepair = boxes[4];
    EXPECT_EQ(loonRepair->text(), "Repareren");
    EXPECT_EQ(loonRepair->geometry().topLeft(), QPoint(30, 60));
    EXPECT_TRUE(loonRepair->isChecked());
    // The Verzuim repair box is disabled because its check is not selected.
    EXPECT_FALSE(verzuimRepair->isEnabled());
    // Every caption shows whole.
    for (QCheckBox* box : boxes)
        EXPECT_GE(box->width(), box->sizeHint().width()) << box->text().toStdString();
    SavePicture(*page, "CheckWizardChecks");

    // Unchecking a check disables its repair box and unchecks it; checking Verzuim enables its box
    // again.
    loon->click();
    EXPECT_FALSE(loon->isChecked());
    EXPECT_FALSE(loonRepair->isEnabled());
    EXPECT_FALSE(loonRepair->isChecked());
    verzuim->click();
    EXPECT_TRUE(verzuimRepair->isEnabled());
    verzuimRepair->setChecked(true);

    // SaveInformation writes the boxes back into Selected and Repair of each check.
    page->SaveInformation();
    EXPECT_FALSE(FWizard->Checks[1].Selected);
    EXPECT_FALSE(FWizard->Checks[1].Repair);
    EXPECT_TRUE(FWizard->Checks[2].Selected);
    EXPECT_TRUE(FWizard->Checks[2].Repair);
    EXPECT_TRUE(FWizard->Checks[0].Selected);
}

TEST_F(CheckWizardPages, ResultPageRunsTheChecksAndWritesTheFile)
{
    auto page = MakePage<TfrmCheckWizardResult>("TfrmCheckWizardResult");
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("wobResultPage-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    page->ResultFolder = folder.string();
    page->show();
    // Loading the result page runs the selected checks: the first passes and the second fails and
    // is repaired. Verzuim is not selected, so it appears nowhere in the text.
    page->LoadInformation();
    EXPECT_FALSE(FWizard->Checks[0].Failed);
    EXPECT_TRUE(FWizard->Checks[1].Failed);
    EXPECT_TRUE(FWizard->Checks[1].Repaired);
    EXPECT_TRUE(page->chkOpen->isChecked());
    EXPECT_EQ(page->chkOpen->text(), "Open resultaat na voltooien");
    const QString text = page->pnlResults->Text();
    EXPECT_TRUE(text.contains("Adressen van werknemers: geen fouten gevonden."));
    EXPECT_TRUE(text.contains("Fouten zijn gerepareerd"));
    EXPECT_FALSE(text.contains("Verzuimmeldingen"));
    // The label holds no "<IND" tag.
    EXPECT_FALSE(page->pnlResults->Label()->text().contains("<IND"));
    SavePicture(*page, "CheckWizardResult");

    page->chkOpen->setChecked(false);
    // SaveInformation copies the open box into OpenResult; the result file is ControleResults.rtf
    // in ResultFolder.
    page->SaveInformation();
    EXPECT_FALSE(FWizard->OpenResult);
    EXPECT_EQ(page->ResultFile(), (folder / "ControleResults.rtf").string());
    EXPECT_TRUE(std::filesystem::exists(page->ResultFile()));
    std::filesystem::remove_all(folder);

    // The file goes to the temporary folder unless told otherwise.
    EXPECT_EQ(QString::fromStdString(MakePage<TfrmCheckWizardResult>("TfrmCheckWizardResult")->ResultFolder),
              QDir::tempPath());
}

// A check or a repair that raises does not end the run: the progress window
// closes, the check counts as failed (the repair as not done) and the result
// page shows the error.
TEST_F(CheckWizardPages, ARaisingCheckClosesTheProgressAndShowsItsError)
{
    FWizard->Checks[0].OnCheck = []() -> bool { throw std::runtime_error("Tabel <TBL_ADRES> ontbreekt"); };
    FWizard->Checks[1].OnRepair = []() -> bool { throw std::runtime_error("Geen schrijfrechten"); };
    auto page = MakePage<TfrmCheckWizardResult>("TfrmCheckWizardResult");
    page->show();
    page->LoadInformation();
    // Any progress window among the page's children has to be hidden once the run has ended in an
    // exception.
    for (auto* progress : page->window()->findChildren<TfrmCheckWizardProgress*>())
        EXPECT_FALSE(progress->isVisible());
    EXPECT_TRUE(FWizard->Checks[0].Failed);
    EXPECT_EQ(FWizard->Checks[0].Error, "Tabel <TBL_ADRES> ontbreekt");
    EXPECT_TRUE(FWizard->Checks[1].Failed);
    EXPECT_FALSE(FWizard->Checks[1].Repaired);
    EXPECT_EQ(FWizard->Checks[1].Error, "Geen schrijfrechten");
    EXPECT_TRUE(page->chkOpen->isChecked());
    const QString shown = page->pnlResults->Label()->text();
    // The error text is HTML-escaped in the label, so its angle brackets show as text.
    EXPECT_TRUE(shown.contains("Tabel &lt;TBL_ADRES&gt; ontbreekt")) << shown.toStdString();
    EXPECT_TRUE(shown.contains("Geen schrijfrechten")) << shown.toStdString();
    SavePicture(*page, "CheckWizardResultError");

    // A run after the fault is clean again.
    FWizard->Checks[0].OnCheck = [] { return true; };
    // A RunState of 1 lets LoadInformation run the checks again; WizardTest shows that a state of
    // 2 runs nothing. The new run clears the earlier error.
    FWizard->RunState = 1;
    page->LoadInformation();
    EXPECT_FALSE(FWizard->Checks[0].Failed);
    EXPECT_EQ(FWizard->Checks[0].Error, "");
}
