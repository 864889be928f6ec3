// vantrel-forms: the payroll library's forms as a clerk uses them. A host
// program whose own forms create the library's forms by class name, as the
// payroll program does: it logs in, finds the form class in the library's
// class registry and shows it.
//
//   vantrel-forms [--grab FILE.png] DATABASE overview KIND
//       the report overview of report group KIND (set through the form's
//       script property REPORTCLASS): tick reports, choose periods and filters,
//       preview, print or export them to PDF
//   vantrel-forms [--grab FILE.png] DATABASE form CLASS [KIND]
//       an administration form by class name (TFrmUsers, TFrm_Documents,
//       TFrmActivities, TFrmAfdeling); the document properties form shows the
//       first catalogue row of report group KIND (default 1)
//
// DATABASE is a name as for "vantrel-host login": the library's configuration
// says where it lies. With --grab the form is drawn into FILE.png at its
// opening size instead of being shown (for a machine without a screen: run it
// with QT_QPA_PLATFORM=offscreen).
//
// libvantrel.so exports only the host's functions; a host that creates the
// library's forms shares its class registry, so this program is linked from
// the library's parts rather than loading the shared library.
#include "DM_Reporting.h"
#include "Frm_KorVane.h"
#include "Handles.h"
#include "KvSession.h"
#include "MessageSeam.h"
#include "Object.h"
#include "SysUtils.h"
#include "UniKv.h"
#include "VantrelLibrary.h"

#include <QApplication>
#include <QMessageBox>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

int Usage()
{
    std::fprintf(stderr,
                 "usage: vantrel-forms [--grab FILE.png] DATABASE overview KIND\n"
                 "       vantrel-forms [--grab FILE.png] DATABASE form CLASS [KIND]\n");
    return 2;
}

// Messages of the library: a message box on a screen, standard error when the
// form is only drawn.
void InstallMessages(bool Grab)
{
    rtl::SetMessageHandler([Grab](rtl::TMsgDlgType Kind, const std::string& Text) {
        if (Grab) {
            std::fprintf(stderr, "vantrel-forms: %s\n", Text.c_str());
            return;
        }
        const QString text = QString::fromStdString(Text);
        switch (Kind) {
        case rtl::TMsgDlgType::mtError: QMessageBox::critical(nullptr, QStringLiteral("Vantrel"), text); break;
        case rtl::TMsgDlgType::mtWarning: QMessageBox::warning(nullptr, QStringLiteral("Vantrel"), text); break;
        default: QMessageBox::information(nullptr, QStringLiteral("Vantrel"), text); break;
        }
    });
}

// The data module a form binds to by name, made by class name.
rtl::Owned<rtl::TComponent> MakeReportingModule(int32_t Kind)
{
    const rtl::ClassInfo& info = rtl::FindClass("TDMReporting");
    rtl::Owned<rtl::TComponent> module(rtl::As<rtl::TComponent>(info.CreateWithOwner(nullptr)));
    auto* reporting = rtl::As<TDMReporting>(module.Get());
    reporting->SetReportGroup(Kind);
    reporting->QryReports()->Open();
    return module;
}

int ShowForm(const std::string& ClassName, int32_t Kind, bool IsOverview, const std::string& Grab)
{
    const TFormFactory* factory = FindFormClass(ClassName);
    if (!factory) {
        std::fprintf(stderr, "vantrel-forms: no form class %s\n", ClassName.c_str());
        return 1;
    }
    rtl::Owned<rtl::TComponent> module;
    if (rtl::SameText(ClassName, "TFrm_Documents"))
        module = MakeReportingModule(Kind);
    std::unique_ptr<TFrmKorVane, void (*)(TFrmKorVane*)> form((*factory)(nullptr), DestroyForm);
    if (IsOverview)
        form->setProperty("REPORTCLASS", Kind);  // what the program's form scripts set
    if (Grab.empty()) {
        form->ShowModal();
        return 0;
    }
    form->show();
    QApplication::processEvents();
    if (!form->grab().save(QString::fromStdString(Grab))) {
        std::fprintf(stderr, "vantrel-forms: cannot write %s\n", Grab.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    std::vector<std::string> words(argv + 1, argv + argc);
    std::string grab;
    if (words.size() >= 2 && words[0] == "--grab") {
        grab = words[1];
        words.erase(words.begin(), words.begin() + 2);
    }
    const bool overview = words.size() == 3 && words[1] == "overview";
    const bool form = (words.size() == 3 || words.size() == 4) && words[1] == "form";
    int32_t kind = 1;
    if (!overview && !form)
        return Usage();
    if ((overview && !rtl::TryStrToInt(words[2], kind)) || (words.size() == 4 && !rtl::TryStrToInt(words[3], kind)))
        return Usage();
    VantrelInitialize();
    InstallMessages(!grab.empty());
    int result = 1;
    try {
        const std::string outcome = VantrelLoginMessage(words[0]);
        if (outcome != "Connection succesful") {
            std::fprintf(stderr, "vantrel-forms: %s\n", outcome.c_str());
        } else {
            result = ShowForm(overview ? "TFrmKvOverzichten" : words[2], kind, overview, grab);
        }
    } catch (const std::exception& E) {
        std::fprintf(stderr, "vantrel-forms: %s\n", E.what());
        result = 1;
    }
    VantrelLogout();
    VantrelFinalize();
    return result;
}
