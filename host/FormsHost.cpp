#include "FormsHost.h"
#include "UserAccounts.h"

#include "AdminForms.h"
#include "AlgDatabase.h"
#include "DMWorkFlowDocumentRights.h"
#include "DM_Reporting.h"
#include "FbConnection.h"
#include "FbDataSet.h"
#include "Frm_KorVane.h"
#include "KvMessages.h"
#include "Frm_Users.h"
#include "KvSession.h"
#include "KvSettings.h"
#include "MessageSeam.h"
#include "Object.h"
#include "SlotGuard.h"
#include "StringList.h"
#include "SysUtils.h"
#include "UniKv.h"
#include "VantrelLibrary.h"
#include "un_wobDBGrid.h"  // IDataSourceControl
#include "wobDBControls.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

#include <QApplication>
#include <QMessageBox>
#include <QSocketNotifier>

#include <ibase.h>

#include <fcntl.h>
#include <semaphore.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <memory>
#include <thread>

namespace {

// The usage on standard error (a wrong command line, exit code 2), or on
// standard output when asked for (--help, exit code 0).
int Usage(bool Asked = false)
{
    std::fprintf(Asked ? stdout : stderr,
                 "usage: vantrel-forms [--grab FILE.png] DATABASE overview KIND\n"
                 "       vantrel-forms [--grab FILE.png] DATABASE form TFrm_Documents [KIND]\n"
                 "       vantrel-forms [--grab FILE.png] DATABASE form TFrmUsers|TFrmActivities|TFrmAfdeling [NUMBER]\n");
    return Asked ? 0 : 2;
}

// The administration forms this host gives their data: the document
// properties over the reporting data module, the activities and departments
// over the document rights module, and the users form through its fields.
const char* const OfferedForms[] = {"TFrm_Documents", "TFrmActivities", "TFrmAfdeling", "TFrmUsers"};

// ---------------------------------------------------------------- ending on a signal

// The signal that asked the program to end (0: none) and the pipe through
// which the handler wakes the event loop.
volatile std::sig_atomic_t ReceivedSignal = 0;
int SignalPipe[2] = {-1, -1};

// While a login runs, a signal wakes the login's watch (TLoginWatch).
// The semaphores live as long as the process, so that a handler never posts
// to one that has gone.
std::atomic<bool> LoginRunning{false};
sem_t LoginWake;
sem_t LoginDone;

extern "C" void OnEndSignal(int Signal)
{
    ReceivedSignal = Signal;
    const char byte = 1;
    if (SignalPipe[1] >= 0)
        [[maybe_unused]] const ssize_t written = ::write(SignalPipe[1], &byte, 1);
    if (LoginRunning.load())
        sem_post(&LoginWake);
}

// The database client answers SIGTERM and SIGINT by shutting itself down
// from a thread of its own, while this program goes on to log out and end:
// the two shutdowns race. The program decides when to end, so the client's
// shutdown on a signal is refused; the one at the program's exit goes ahead.
extern "C" int RefuseSignalShutdown(const int Reason, const int, void*)
{
    return Reason == fb_shutrsn_signal ? 1 : 0;
}

void KeepClientShutdownForTheExit()
{
    static const bool registered = [] {
        ISC_STATUS status[20] = {};
        fb_shutdown_callback(status, RefuseSignalShutdown, fb_shut_confirmation, nullptr);
        return true;
    }();
    (void)registered;
}

// A login may wait for a server for up to its connection timeout, inside the
// database client, where nothing can stop it. While it lives, a signal gives
// the login a moment to end by itself; a login still running after it ends
// the process at once with the signal's exit code (the login has written
// nothing that would need undoing, and the server drops a connection that
// goes away).
class TLoginWatch {
public:
    TLoginWatch()
    {
        static const bool made = [] {
            sem_init(&LoginWake, 0, 0);
            sem_init(&LoginDone, 0, 0);
            return true;
        }();
        (void)made;
        for (sem_t* semaphore : {&LoginWake, &LoginDone})
            while (sem_trywait(semaphore) == 0) {
            }
        LoginRunning = true;
        FThread = std::thread([this] { Watch(); });
    }
    ~TLoginWatch()
    {
        LoginRunning = false;
        sem_post(&LoginDone);
        sem_post(&LoginWake);
        FThread.join();
    }
    TLoginWatch(const TLoginWatch&) = delete;
    TLoginWatch& operator=(const TLoginWatch&) = delete;

private:
    static constexpr long GraceNanoseconds = 300'000'000;

    void Watch()
    {
        while (sem_wait(&LoginWake) != 0 && errno == EINTR) {
        }
        if (!LoginRunning)
            return;
        timespec deadline{};
        clock_gettime(CLOCK_REALTIME, &deadline);
        deadline.tv_nsec += GraceNanoseconds;
        if (deadline.tv_nsec >= 1'000'000'000) {
            deadline.tv_nsec -= 1'000'000'000;
            ++deadline.tv_sec;
        }
        while (sem_timedwait(&LoginDone, &deadline) != 0 && errno == EINTR) {
        }
        if (LoginRunning)
            ::_exit(128 + ReceivedSignal);
    }

    std::thread FThread;
};

// Closes the program's windows, the modal ones from the top down. A window that
// stays open (its close was refused) ends the walk.
void CloseAllWindows()
{
    for (int round = 0; round < 64; ++round) {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            break;
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
        if (QApplication::activeModalWidget() == modal)
            break;
    }
    QApplication::closeAllWindows();
}

// While it lives, SIGTERM and SIGINT close the program's windows, so that the
// host logs out and ends instead of being stopped halfway; a signal during the
// login is remembered, and the host ends after it. The database client puts
// its own handlers in front while it attaches (they call the one they found,
// this one, and let the signal pass without ending the program): TakeBack
// puts this one in front again. The destructor restores the earlier ones.
class TEndSignals {
public:
    TEndSignals()
    {
        ReceivedSignal = 0;
        if (::pipe2(SignalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
            throw std::runtime_error("Cannot make the signal pipe");
        FNotifier = std::make_unique<QSocketNotifier>(SignalPipe[0], QSocketNotifier::Read);
        QObject::connect(FNotifier.get(), &QSocketNotifier::activated, FNotifier.get(), gui::Guarded([] {
                             char bytes[16];
                             while (::read(SignalPipe[0], bytes, sizeof bytes) > 0) {
                             }
                             CloseAllWindows();
                         }));
        const struct sigaction action = Action();
        sigaction(SIGTERM, &action, &FOldTerm);
        sigaction(SIGINT, &action, &FOldInt);
    }
    void TakeBack()
    {
        const struct sigaction action = Action();
        sigaction(SIGTERM, &action, nullptr);
        sigaction(SIGINT, &action, nullptr);
    }
    ~TEndSignals()
    {
        sigaction(SIGTERM, &FOldTerm, nullptr);
        sigaction(SIGINT, &FOldInt, nullptr);
        FNotifier.reset();
        for (int& end : SignalPipe) {
            ::close(end);
            end = -1;
        }
    }
    TEndSignals(const TEndSignals&) = delete;
    TEndSignals& operator=(const TEndSignals&) = delete;

private:
    static struct sigaction Action()
    {
        struct sigaction action {};
        action.sa_handler = OnEndSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        return action;
    }

    std::unique_ptr<QSocketNotifier> FNotifier;
    struct sigaction FOldTerm {};
    struct sigaction FOldInt {};
};

// ---------------------------------------------------------------- messages and rights

// Messages of the library: a message box on a screen; standard error when the
// form is only drawn or the program is ending. Answers the handler before.
rtl::MessageHandler InstallMessages(bool Grab)
{
    return rtl::SetMessageHandler([Grab](rtl::TMsgDlgType Kind, const std::string& Text) {
        if (Grab || ReceivedSignal) {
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

// Gives the login's session the program security module, the
// administration's activities and the rights of the user it logged in as.
// An activity is a function the administration has switched on (a row of
// TBL_ACTIVITIES, which the activities form edits): the same for every user.
// A user right is an activity granted to the user: his TBL_PROGRAM_RIGHTS
// rows and the activities of his user groups. The user is the TBL_USERS row
// whose US_IDENT is the login name; a login name without row has no rights.
void LoadUserRights(TDMProgramSecurity& Security)
{
    TKVSession* session = CurrentSession();
    if (!session)
        return;
    session->SetProgramSecurity(&Security);
    rtl::Owned<TUniKvQuery> query(AlgCreateQuery(session->AppDbName));
    query->SetSessionName(session->SessionName);
    query->SQL()->Add("select ACT_ID from TBL_ACTIVITIES");
    query->Open();
    for (; !query->Eof(); query->Next())
        session->Activities().push_back(query->FieldByName("ACT_ID")->AsInteger());
    query->Close();
    query->SQL()->Clear();
    query->SQL()->Add("select US_ID from TBL_USERS where upper(US_IDENT) = :IDENT");
    query->ParamByName("IDENT")->SetAsString(rtl::UpperCase(session->Username));
    query->Open();
    if (query->Eof())
        return;
    session->UserCode = query->FieldByName("US_ID")->AsInteger();
    Security.SetUserId(session->UserCode);
    query->Close();
    query->SQL()->Clear();
    query->SQL()->Add("select PRG_ACT_ID as RIGHT_ID from TBL_PROGRAM_RIGHTS where PRG_USER_ID = :USER_ID");
    query->SQL()->Add("union");
    query->SQL()->Add("select uga.UGA_ACT_ID from TBL_USER_GROUP ug");
    query->SQL()->Add("inner join TBL_USER_USERGROUP uug on ug.GR_ID = uug.UUG_GR_ID");
    query->SQL()->Add("inner join TBL_USERGROUP_ACTIVITY uga on uga.UGA_UG_ID = uug.UUG_GR_ID");
    query->SQL()->Add("where uug.UUG_USER_ID = :GROUP_USER_ID");
    query->ParamByName("USER_ID")->SetAsInteger(session->UserCode);
    query->ParamByName("GROUP_USER_ID")->SetAsInteger(session->UserCode);
    query->Open();
    for (; !query->Eof(); query->Next())
        session->Userrights()->Add(rtl::IntToStr(query->FieldByName("RIGHT_ID")->AsInteger()));
}

// ---------------------------------------------------------------- the form's data

// The datasets the form's data controls show, each once.
std::vector<db::TDataSet*> FormDataSets(QWidget& Form)
{
    std::vector<db::TDataSet*> sets;
    for (QObject* child : Form.findChildren<QObject*>()) {
        auto* control = qobject_cast<IDataSourceControl*>(child);
        db::TDataSource* source = control ? control->DataSource() : nullptr;
        db::TDataSet* set = source ? source->DataSet() : nullptr;
        if (set && std::find(sets.begin(), sets.end(), set) == sets.end())
            sets.push_back(set);
    }
    return sets;
}

// The active transactions the datasets write in, each once.
std::vector<db::TFbTransaction*> ActiveTransactions(const std::vector<db::TDataSet*>& Sets)
{
    std::vector<db::TFbTransaction*> transactions;
    for (db::TDataSet* set : Sets) {
        auto* fb = dynamic_cast<db::TFbCustomDataSet*>(set);
        if (!fb || !fb->Connection())
            continue;
        db::TFbTransaction* transaction = fb->Connection()->TransactionFor(fb->Transaction());
        if (transaction && transaction->Active() &&
            std::find(transactions.begin(), transactions.end(), transaction) == transactions.end())
            transactions.push_back(transaction);
    }
    return transactions;
}

bool Editing(const db::TDataSet& Set)
{
    return Set.State() == db::TDataSetState::dsEdit || Set.State() == db::TDataSetState::dsInsert;
}

// The caption of Label without "&" and ":"; empty without a label.
std::string LabelCaption(const QLabel* Label)
{
    if (!Label)
        return {};
    QString text = Label->text();
    text.remove(QLatin1Char('&'));
    while (text.endsWith(QLatin1Char(':')) || text.endsWith(QLatin1Char(' ')))
        text.chop(1);
    return text.toStdString();
}

// A column of the record a form writes, as the clerk sees it: the caption of
// its field, the value typed, whether a control on the form shows it and
// whether the clerk can change it there.
struct TFormField {
    std::string Column;
    std::string Caption;
    std::string Value;
    bool Shown = false;
    bool Editable = false;
};

// The fields of the records being edited: a field's caption is its control's
// label (its display label when no control shows it), its value what its
// control shows, and it is editable when an enabled control shows it.
std::vector<TFormField> DataFields(QWidget& Form, const std::vector<db::TDataSet*>& Sets)
{
    std::vector<TFormField> fields;
    for (db::TDataSet* set : Sets) {
        if (!Editing(*set))
            continue;
        for (int i = 0; i < set->Fields()->Count(); ++i) {
            db::TField* field = set->Fields()->Fields(i);
            TFormField shown{field->FieldName(), field->DisplayLabel(), field->IsNull() ? "" : field->AsString()};
            for (QWidget* child : Form.findChildren<QWidget*>()) {
                auto* control = dynamic_cast<TwobDBControl*>(child);
                if (!control || !rtl::SameText(control->DataField(), shown.Column) || !control->DataSource() ||
                    control->DataSource()->DataSet() != set)
                    continue;
                shown.Shown = !child->isHidden();
                shown.Editable = shown.Shown && child->isEnabled();
                // What the clerk typed, also when the record could not take it.
                if (auto* edit = qobject_cast<QLineEdit*>(child))
                    shown.Value = edit->text().toStdString();
                for (QFormLayout* layout : Form.findChildren<QFormLayout*>())
                    if (const std::string caption = LabelCaption(qobject_cast<QLabel*>(layout->labelForField(child)));
                        !caption.empty())
                        shown.Caption = caption;
            }
            fields.push_back(std::move(shown));
        }
    }
    return fields;
}

// The users form's fields by the TBL_USERS columns they are written to.
std::vector<TFormField> UserFields(const TFrmUsers& Form)
{
    return {{"US_ID", LabelCaption(Form.Label1), {}, true, false},
            {"US_IDENT", LabelCaption(Form.Label2), Form.Ident, true, Form.EditUS_IDENT->isEnabled()},
            {"US_FIRST_NAME", LabelCaption(Form.Label3), Form.FirstName, true, Form.EditUS_FIRST_NAME->isEnabled()},
            {"US_LAST_NAME", LabelCaption(Form.Label4), Form.LastName, true, Form.EditUS_LAST_NAME->isEnabled()},
            {"US_DESCRIPTION", LabelCaption(Form.Label5), Form.Description, true,
             Form.EditUS_DESCRIPTION->isEnabled()}};
}

const TFormField* FindField(const std::vector<TFormField>& Fields, const std::string& Column)
{
    for (const TFormField& field : Fields)
        if (!Column.empty() && rtl::SameText(field.Column, Column))
            return &field;
    return nullptr;
}

// A text field of a record being edited that holds more than its column: the
// refusal names the field, before anything goes to the database.
void CheckFieldsFit(QWidget& Form, const std::vector<db::TDataSet*>& Sets)
{
    for (db::TDataSet* set : Sets) {
        if (!Editing(*set))
            continue;
        for (int i = 0; i < set->Fields()->Count(); ++i) {
            db::TField* field = set->Fields()->Fields(i);
            if (field->DataType() != db::TFieldType::ftString || field->Size() <= 0 || field->IsNull() ||
                static_cast<int32_t>(field->AsString().size()) <= field->Size())
                continue;
            const TFormField* shown = FindField(DataFields(Form, {set}), field->FieldName());
            throw rtl::Exception(
                FieldTooLong(shown ? shown->Caption : field->DisplayLabel(), field->AsString(), field->Size()));
        }
    }
}

// The column and the value of a key conflict as the engine names them:
// Problematic key value is ("ACT_ID" = 3001); the column is empty for an
// index on an expression.
void ConflictingKey(const std::string& Text, std::string& Column, std::string& Value)
{
    const size_t at = Text.find("Problematic key value is (");
    if (at == std::string::npos)
        return;
    const size_t open = at + 26;
    const size_t is = Text.find(" = ", open);
    const size_t close = Text.find(')', is == std::string::npos ? open : is);
    if (is == std::string::npos || close == std::string::npos)
        return;
    if (Text[open] == '"')
        Column = Text.substr(open + 1, Text.find('"', open + 1) - open - 1);
    Value = Text.substr(is + 3, close - is - 3);
    if (Value.size() >= 2 && Value.front() == '\'' && Value.back() == '\'')
        Value = Value.substr(1, Value.size() - 2);
}

// What the clerk is told when a form's Ok cannot save: what is wrong, in
// which field when one is to blame, and what to do. The form's own refusals
// are already in the clerk's words; the engine's text goes to standard error
// only. Fields are the form's fields, to name.
std::string FormDataError(const std::vector<TFormField>& Fields, const std::exception& E)
{
    if (dynamic_cast<const rtl::Exception*>(&E) && !dynamic_cast<const db::EDatabaseError*>(&E)) {
        try {
            std::rethrow_if_nested(E);
        } catch (const std::exception& Cause) {
            std::fprintf(stderr, "vantrel-forms: %s\n", Cause.what());
        }
        return E.what();
    }
    std::fprintf(stderr, "vantrel-forms: %s\n", E.what());
    const std::string text = E.what();
    const auto* error = dynamic_cast<const db::EFbError*>(&E);
    if (error && error->ConnectionLost())
        return TranslateText("De verbinding met de database is verbroken: de gegevens zijn niet opgeslagen. Sluit "
                             "het venster met Annuleren en meld u opnieuw aan.");
    if ((error && error->LockConflict()) || text.find("changed by another user") != std::string::npos)
        return TranslateText("De gegevens zijn intussen door een andere gebruiker gewijzigd of verwijderd; uw "
                             "wijzigingen zijn niet opgeslagen. Sluit het venster met Annuleren en open het opnieuw.");
    if (error && error->DuplicateKey()) {
        std::string column, value;
        ConflictingKey(text, column, value);
        const TFormField* field = FindField(Fields, column);
        if (field && value.empty())
            value = field->Value;
        if (field && field->Editable)
            return rtl::Format(TranslateText("Het veld %s: de waarde %s is al in gebruik. Geef een andere waarde op "
                                             "en druk op Ok."),
                               {field->Caption, value});
        return rtl::Format(TranslateText("De gegevens zijn niet opgeslagen: een andere gebruiker heeft intussen "
                                         "dezelfde sleutel in gebruik genomen%s. Druk nogmaals op Ok; lukt dat "
                                         "niet, sluit het venster dan met Annuleren en open het opnieuw."),
                           {field && field->Shown && !value.empty() ? " (" + field->Caption + " " + value + ")"
                                                                    : std::string()});
    }
    if (text.find("string right truncation") != std::string::npos) {
        // The dataset names the field ("Field 'DP_NEW_DESCR': ..."), the
        // engine the column's length ("expected length 100").
        std::string column;
        if (const size_t at = text.find("Field '"); at != std::string::npos)
            column = text.substr(at + 7, text.find('\'', at + 7) - at - 7);
        int32_t length = 0;
        if (const size_t at = text.find("expected length "); at != std::string::npos)
            length = static_cast<int32_t>(std::strtol(text.c_str() + at + 16, nullptr, 10));
        if (const TFormField* field = FindField(Fields, column))
            return length > 0 ? FieldTooLong(field->Caption, field->Value, length)
                              : rtl::Format(TranslateText("Het veld %s is te lang. Maak de tekst korter."),
                                            {field->Caption});
        return TranslateText("De gegevens zijn niet opgeslagen: een veld is te lang. Maak de tekst korter en druk "
                             "opnieuw op Ok.");
    }
    return TranslateText("De gegevens zijn niet opgeslagen: de database weigerde de wijziging. Controleer wat u "
                         "hebt ingevuld en druk opnieuw op Ok, of sluit het venster met Annuleren.");
}

// ---------------------------------------------------------------- the forms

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

bool IsRightsForm(const std::string& ClassName)
{
    return rtl::SameText(ClassName, "TFrmActivities") || rtl::SameText(ClassName, "TFrmAfdeling");
}

// Puts the activities or departments form's row in place: the row Id, or a new
// one (Id 0) that takes the next key.
void ShowRightsRow(TDMWorkFlowDocumentRights& Rights, const std::string& ClassName, int32_t Id)
{
    const bool activities = rtl::SameText(ClassName, "TFrmActivities");
    db::TDataSet* table = activities ? static_cast<db::TDataSet*>(Rights.TblActivities()) : Rights.TblDepartments();
    if (Id == 0) {
        table->Append();
        return;
    }
    if (!table->Locate(activities ? "ACT_ID" : "DP_ID", db::Variant(Id)))
        throw rtl::Exception(rtl::Format(TranslateText(activities ? "Er is geen activiteit met nummer %d."
                                                                  : "Er is geen afdeling met nummer %d."),
                                         {Id}));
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
    rtl::Owned<TDMWorkFlowDocumentRights> rights;
    if (IsRightsForm(ClassName) || rtl::SameText(ClassName, "TFrm_Documents")) {
        rights.Reset(rtl::New<TDMWorkFlowDocumentRights>());
        rights->OpenAll();
        if (IsRightsForm(ClassName))
            ShowRightsRow(*rights, ClassName, Kind);
    }
    std::unique_ptr<TFrmKorVane, void (*)(TFrmKorVane*)> form((*factory)(nullptr), DestroyForm);
    if (IsOverview)
        form->setProperty("REPORTCLASS", Kind);  // what the program's form scripts set
    auto* users = qobject_cast<TFrmUsers*>(form.get());
    db::TFbConnection* connection = CurrentSession() ? CurrentSession()->Database() : nullptr;
    TUserAccountRow read;
    if (users) {
        if (!connection)
            throw rtl::Exception("No database connection for the users form");
        read = LoadUserAccount(*connection, Kind, *users);
    }
    if (Grab.empty()) {
        TFrmKorVane& shown = *form;
        if (users)
            form->OnCloseQuery = [users, connection, &read](int Result) {
                return CloseUsersForm(*users, *connection, read, Result);
            };
        else
            form->OnCloseQuery = [&shown](int Result) { return CloseFormData(shown, Result); };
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

bool CloseUsersForm(TFrmUsers& Form, db::TFbConnection& Connection, TUserAccountRow& Read, int Result)
{
    if (Result != QDialog::Accepted || ReceivedSignal)
        return true;
    try {
        // Asked in the library's message form, whose buttons read as the
        // form's language says (Ja, Nee); Nee is the default.
        const std::string warning = LogonPasswordWarning(Connection, Form);
        if (!warning.empty() &&
            ShowUserMessage(UserMessaging(), TranslateText("Gebruikers"), warning, rtl::TMsgDlgType::mtConfirmation,
                            TkelButtons{mbtnYes, mbtnNo}, mbtnNo, 0, "CloseUsersForm") != mbtnYes)
            return false;
        SaveUserAccount(Connection, Form, Read);
    } catch (const std::exception& E) {
        rtl::ShowMessageOfKind(rtl::TMsgDlgType::mtError, FormDataError(UserFields(Form), E));
        return false;
    }
    return true;
}

bool CloseFormData(TFrmKorVane& Form, int Result)
{
    const std::vector<db::TDataSet*> sets = FormDataSets(Form);
    if (Result == QDialog::Accepted && !ReceivedSignal) {
        try {
            // The controls write what was typed into the records; a new
            // record the clerk left untouched is no record.
            for (db::TDataSet* set : sets)
                if (Editing(*set))
                    set->DataEvent(db::TDataEvent::deUpdateRecord);
            for (db::TDataSet* set : sets)
                if (set->State() == db::TDataSetState::dsInsert && !set->Modified())
                    set->Cancel();
            CheckFieldsFit(Form, sets);
            for (db::TDataSet* set : sets)
                if (Editing(*set))
                    set->Post();
            for (db::TFbTransaction* transaction : ActiveTransactions(sets))
                transaction->Commit();
        } catch (const std::exception& E) {
            rtl::ShowMessageOfKind(rtl::TMsgDlgType::mtError, FormDataError(DataFields(Form, sets), E));
            return false;
        }
        return true;
    }
    // What is not saved goes; a failure to undo it is shown, and the form closes.
    try {
        for (db::TDataSet* set : sets)
            if (Editing(*set))
                set->Cancel();
        for (db::TFbTransaction* transaction : ActiveTransactions(sets))
            transaction->Rollback();
    } catch (const std::exception& E) {
        rtl::ShowMessageOfKind(rtl::TMsgDlgType::mtError, E.what());
    }
    return true;
}

int ParseFormsCommand(const std::vector<std::string>& Arguments, TFormsCommand& Command)
{
    if (Arguments.size() == 1 && (Arguments[0] == "--help" || Arguments[0] == "-h"))
        return Usage(true);
    std::vector<std::string>& words = Command.Words;
    words = Arguments;
    if (words.size() >= 2 && words[0] == "--grab") {
        Command.Grab = words[1];
        words.erase(words.begin(), words.begin() + 2);
    }
    Command.Overview = words.size() == 3 && words[1] == "overview";
    const bool form = (words.size() == 3 || words.size() == 4) && words[1] == "form";
    if (!Command.Overview && !form)
        return Usage();
    // The document form takes a report group; the users, activities and
    // departments forms the number of a row (none: a new row).
    Command.Kind = form && !rtl::SameText(words[2], "TFrm_Documents") ? 0 : 1;
    if (form && std::none_of(std::begin(OfferedForms), std::end(OfferedForms),
                             [&](const char* Name) { return rtl::SameText(words[2], Name); })) {
        std::fprintf(stderr, "vantrel-forms: the form %s is not offered by this program\n", words[2].c_str());
        return 1;
    }
    if ((Command.Overview && !rtl::TryStrToInt(words[2], Command.Kind)) ||
        (words.size() == 4 && !rtl::TryStrToInt(words[3], Command.Kind)))
        return Usage();
    return -1;
}

int RunFormsHost(const std::vector<std::string>& Arguments)
{
    TFormsCommand command;
    if (const int refused = ParseFormsCommand(Arguments, command); refused >= 0)
        return refused;
    const std::vector<std::string>& words = command.Words;
    const std::string& grab = command.Grab;
    const bool overview = command.Overview;
    const int32_t kind = command.Kind;
    VantrelInitialize();
    const rtl::MessageHandler previousMessages = InstallMessages(!grab.empty());
    int result = 1;
    {
        std::unique_ptr<TEndSignals> signals;
        try {
            KeepClientShutdownForTheExit();
            signals = std::make_unique<TEndSignals>();
            std::string outcome;
            {
                TLoginWatch watch;
                outcome = VantrelLoginMessage(words[0]);
            }
            signals->TakeBack();
            if (ReceivedSignal) {
                // Ended during the login: no form; log out and end.
            } else if (outcome != "Connection succesful") {
                std::fprintf(stderr, "vantrel-forms: %s\n", outcome.c_str());
            } else {
                rtl::Owned<TDMProgramSecurity> security(rtl::New<TDMProgramSecurity>());
                LoadUserRights(*security);
                result = ShowForm(overview ? "TFrmKvOverzichten" : words[2], kind, overview, grab);
            }
        } catch (const std::exception& E) {
            std::fprintf(stderr, "vantrel-forms: %s\n", E.what());
            result = 1;
        }
        VantrelLogout();
        if (ReceivedSignal)
            result = 128 + ReceivedSignal;
    }
    VantrelFinalize();
    rtl::SetMessageHandler(previousMessages);
    // The signal ended this run only: what runs after it in the process (a
    // form's close handler called on its own) does not take it for its own.
    ReceivedSignal = 0;
    return result;
}
