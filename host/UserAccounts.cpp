#include "UserAccounts.h"

#include "FbClient.h"
#include "FbConnection.h"
#include "FbDataSet.h"
#include "Frm_Users.h"
#include "KvMessages.h"
#include "MessageSeam.h"
#include "Object.h"
#include "SysUtils.h"

#include <ibase.h>

#include <algorithm>
#include <cctype>

namespace {

// The server refused to write an account because the login lacks the right:
// its account errors carry the engine's "no permission" below them.
bool NoAccountRight(const db::EFbError& Error)
{
    return (Error.ErrorCode() == isc_gsec_err_add || Error.ErrorCode() == isc_gsec_err_modify ||
            Error.SQLCode() == -551) &&
           Error.Message().find("no permission") != std::string::npos;
}

// A query in Transaction, with Text.
rtl::Owned<db::TFbQuery> Query(db::TFbConnection& Connection, db::TFbTransaction& Transaction, const std::string& Text)
{
    rtl::Owned<db::TFbQuery> query(rtl::New<db::TFbQuery>());
    query->SetConnection(&Connection);
    query->SetTransaction(&Transaction);
    query->SetSQL(Text);
    return query;
}

std::string Text(db::TFbQuery& Query, const char* Field)
{
    db::TField* field = Query.FieldByName(Field);
    return field->IsNull() ? std::string() : rtl::TrimRight(field->AsString());
}

// Another active account than the system account and the account Id exists.
// Accounts from before the active flag count as active.
bool AnotherActiveAccount(db::TFbConnection& Connection, db::TFbTransaction& Transaction, int32_t Id)
{
    auto query = Query(Connection, Transaction,
                       "select count(*) from TBL_USERS where US_ID <> :ID and upper(US_IDENT) <> 'SYSDBA' "
                       "and coalesce(US_ACTIVE, 'T') = 'T'");
    query->ParamByName("ID")->SetAsInteger(Id);
    query->Open();
    const bool found = query->Fields()->Fields(0)->AsInteger() > 0;
    query->Close();
    return found;
}

[[noreturn]] void Refuse(const std::string& Text)
{
    throw rtl::Exception(TranslateText(Text));
}

// A login name that can name a database account: a letter, then letters,
// digits, "_" or "$" (the form keeps it upper case).
bool IsAccountName(const std::string& Name)
{
    return !Name.empty() && Name.size() <= 31 && std::isupper(static_cast<unsigned char>(Name[0])) &&
           std::all_of(Name.begin(), Name.end(), [](char C) {
               return std::isupper(static_cast<unsigned char>(C)) || std::isdigit(static_cast<unsigned char>(C)) ||
                      C == '_' || C == '$';
           });
}

// The error of writing a database account, for the clerk: the server's own
// text, or what is missing when the login may not manage accounts. Nothing of
// the failed statement (which holds the password) goes into it.
rtl::Exception AccountError(const std::exception& E)
{
    const auto* error = dynamic_cast<const db::EFbError*>(&E);
    if (error && NoAccountRight(*error))
        return rtl::Exception(TranslateText(
            "De gebruiker is niet opgeslagen: de aanlogcode waarmee u bent aangemeld mag de accounts van de "
            "databaseserver niet beheren. Alleen SYSDBA of een beheerder met de rol RDB$ADMIN kan een wachtwoord "
            "van een andere gebruiker instellen."));
    return rtl::Exception(TranslateText("De gebruiker is niet opgeslagen: het wachtwoord kon niet worden ingesteld") +
                          ": " + E.what());
}

// The login name the connection is attached with, as the server knows it.
std::string CurrentLogin(db::TFbConnection& Connection, db::TFbTransaction& Transaction)
{
    auto query = Query(Connection, Transaction, "select current_user from RDB$DATABASE");
    query->Open();
    const std::string login = rtl::UpperCase(rtl::Trim(query->Fields()->Fields(0)->AsString()));
    query->Close();
    return login;
}

// Sets the password (and names and state) of the database account Ident in
// Transaction; the server writes the account when Transaction commits. The
// statement holds the password, so an error is passed on without it.
void SetAccountPassword(db::TFbConnection& Connection, db::TFbTransaction& Transaction, const TFrmUsers& Form,
                        const std::string& Ident)
{
    if (!IsAccountName(Ident))
        Refuse("Een wachtwoord kan alleen worden ingesteld voor een aanlogcode van letters, cijfers en _.");
    if (Form.Password.size() > 255 ||
        std::any_of(Form.Password.begin(), Form.Password.end(), [](char C) { return static_cast<unsigned char>(C) < 32; }))
        Refuse("Het wachtwoord is te lang of bevat een stuurteken.");
    // A statement that manages accounts takes no parameters: its texts are
    // quoted literals.
    std::string statement = "create or alter user " + Ident + " password " + rtl::QuotedStr(Form.Password);
    if (!Form.FirstName.empty())
        statement += " firstname " + rtl::QuotedStr(Form.FirstName);
    if (!Form.LastName.empty())
        statement += " lastname " + rtl::QuotedStr(Form.LastName);
    // The account a login is attached with is active: only the server's
    // administrators may set the state, so a clerk's own account is left as it
    // is and the clerk can change his own password.
    if (!Form.Active || Ident != CurrentLogin(Connection, Transaction))
        statement += Form.Active ? " active" : " inactive";
    auto query = Query(Connection, Transaction, statement);
    query->SetParamCheck(false);
    try {
        query->ExecSQL();
    } catch (const std::exception& E) {
        throw AccountError(E);
    }
}

}  // namespace

void LoadUserAccount(db::TFbConnection& Connection, int32_t UserId, TFrmUsers& Form)
{
    rtl::Owned<db::TFbTransaction> transaction(rtl::New<db::TFbTransaction>());
    transaction->SetConnection(&Connection);
    transaction->SetReadOnly(true);
    transaction->StartTransaction();
    Form.UserId = 0;
    Form.Ident = Form.FirstName = Form.LastName = Form.Description = Form.Password = "";
    Form.BirthDate = 0;
    Form.Active = true;
    Form.LanguageIndex = 0;
    if (UserId != 0) {
        auto query = Query(Connection, *transaction,
                           "select US_IDENT, US_FIRST_NAME, US_LAST_NAME, US_DESCRIPTION, US_BIRTHDATE, US_ACTIVE, "
                           "US_LANGUAGE from TBL_USERS where US_ID = :ID");
        query->ParamByName("ID")->SetAsInteger(UserId);
        query->Open();
        if (query->Eof())
            throw rtl::Exception(rtl::Format(TranslateText("Er is geen gebruiker met nummer %d."), {UserId}));
        Form.UserId = UserId;
        Form.Ident = Text(*query, "US_IDENT");
        Form.FirstName = Text(*query, "US_FIRST_NAME");
        Form.LastName = Text(*query, "US_LAST_NAME");
        Form.Description = Text(*query, "US_DESCRIPTION");
        db::TField* birth = query->FieldByName("US_BIRTHDATE");
        Form.BirthDate = birth->IsNull() ? 0 : static_cast<double>(birth->AsDateTime());
        Form.Active = Text(*query, "US_ACTIVE") != "F";
        db::TField* language = query->FieldByName("US_LANGUAGE");
        Form.LanguageIndex = language->IsNull() ? 0 : language->AsInteger();
        query->Close();
    }
    Form.Protected = UserId == 1;
    Form.AnotherActiveLogin = AnotherActiveAccount(Connection, *transaction, UserId);
    transaction->Commit();
}

void SaveUserAccount(db::TFbConnection& Connection, TFrmUsers& Form)
{
    const std::string ident = rtl::UpperCase(rtl::Trim(Form.Ident));
    if (ident.empty())
        Refuse("Geef een aanlogcode op.");
    rtl::Owned<db::TFbTransaction> transaction(rtl::New<db::TFbTransaction>());
    transaction->SetConnection(&Connection);
    transaction->StartTransaction();
    try {
        auto taken = Query(Connection, *transaction,
                           "select count(*) from TBL_USERS where upper(US_IDENT) = :IDENT and US_ID <> :ID");
        taken->ParamByName("IDENT")->SetAsString(ident);
        taken->ParamByName("ID")->SetAsInteger(Form.UserId);
        taken->Open();
        const bool exists = taken->Fields()->Fields(0)->AsInteger() > 0;
        taken->Close();
        if (exists)
            throw rtl::Exception(rtl::Format(TranslateText("De aanlogcode %s is al in gebruik."), {ident}));

        int32_t id = Form.UserId;
        if (id == 0) {
            auto next = Query(Connection, *transaction, "select coalesce(max(US_ID), 0) + 1 from TBL_USERS");
            next->Open();
            id = next->Fields()->Fields(0)->AsInteger();
            next->Close();
        }
        const std::string name = rtl::Trim(Form.FirstName + " " + Form.LastName);
        auto write = Query(Connection, *transaction,
                           Form.UserId == 0
                               ? "insert into TBL_USERS (US_ID, US_IDENT, US_NAME, US_FIRST_NAME, US_LAST_NAME, "
                                 "US_DESCRIPTION, US_BIRTHDATE, US_ACTIVE, US_LANGUAGE) values (:ID, :IDENT, :NAME, "
                                 ":FIRST_NAME, :LAST_NAME, :DESCRIPTION, :BIRTHDATE, :ACTIVE, :LANGUAGE)"
                               : "update TBL_USERS set US_IDENT = :IDENT, US_NAME = coalesce(:NAME, US_NAME), "
                                 "US_FIRST_NAME = :FIRST_NAME, US_LAST_NAME = :LAST_NAME, US_DESCRIPTION = "
                                 ":DESCRIPTION, US_BIRTHDATE = :BIRTHDATE, US_ACTIVE = :ACTIVE, US_LANGUAGE = "
                                 ":LANGUAGE where US_ID = :ID");
        const auto text = [&](const char* Param, const std::string& Value) {
            if (Value.empty())
                write->ParamByName(Param)->Clear();
            else
                write->ParamByName(Param)->SetAsString(Value);
        };
        write->ParamByName("ID")->SetAsInteger(id);
        write->ParamByName("IDENT")->SetAsString(ident);
        text("NAME", name);
        text("FIRST_NAME", Form.FirstName);
        text("LAST_NAME", Form.LastName);
        text("DESCRIPTION", Form.Description);
        if (Form.BirthDate == 0)
            write->ParamByName("BIRTHDATE")->Clear();
        else
            write->ParamByName("BIRTHDATE")->SetAsDateTime(Form.BirthDate);
        write->ParamByName("ACTIVE")->SetAsString(Form.Active ? "T" : "F");
        write->ParamByName("LANGUAGE")->SetAsInteger(Form.LanguageIndex);
        write->ExecSQL();
        if (write->RowsAffected() != 1)
            throw rtl::Exception(rtl::Format(TranslateText("Er is geen gebruiker met nummer %d."), {id}));

        const bool storePassword = !Form.Password.empty() && !Connection.IsEmbedded();
        if (storePassword) {
            SetAccountPassword(Connection, *transaction, Form, ident);
            try {
                transaction->Commit();
            } catch (const std::exception& E) {
                throw AccountError(E);
            }
        } else {
            transaction->Commit();
        }
        Form.UserId = id;
        Form.Ident = ident;
        if (!Form.Password.empty() && !storePassword)
            rtl::ShowMessageOfKind(rtl::TMsgDlgType::mtInformation,
                                   TranslateText("De gebruiker is opgeslagen. Het wachtwoord is niet opgeslagen: een "
                                                 "administratie zonder databaseserver controleert geen wachtwoord."));
        Form.Password.clear();
    } catch (...) {
        if (transaction->Active())
            transaction->Rollback();
        throw;
    }
}
