#include "UserAccounts.h"

#include "AlgDatabase.h"
#include "FbClient.h"
#include "FbConnection.h"
#include "FbDataSet.h"
#include "KvConfig.h"
#include "Frm_Users.h"
#include "KvMessages.h"
#include "MessageSeam.h"
#include "Object.h"
#include "SysUtils.h"

#include <ibase.h>

#include <algorithm>
#include <cctype>
#include <exception>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The server refused to write an account because the login lacks the right:
// its account errors carry the engine's "no permission" below them, and a
// grant of the administration role "no grant admin option".
bool NoAccountRight(const db::EFbError& Error)
{
    return ((Error.ErrorCode() == isc_gsec_err_add || Error.ErrorCode() == isc_gsec_err_modify ||
             Error.SQLCode() == -551) &&
            Error.Message().find("no permission") != std::string::npos) ||
           Error.Message().find("no grant admin option") != std::string::npos;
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

// Passes on the error E of writing a database account, from the handler that
// caught it: a lost connection as it is; otherwise what the clerk is told (what
// is missing when the login may not manage accounts), with the server's error
// nested in it for the log. Nothing of the failed statement (which holds the
// password) goes into either.
[[noreturn]] void RethrowAccountError(const std::exception& E)
{
    const auto* error = dynamic_cast<const db::EFbError*>(&E);
    if (error && error->ConnectionLost())
        throw;
    if (error && NoAccountRight(*error))
        std::throw_with_nested(rtl::Exception(TranslateText(
            "De gebruiker is niet opgeslagen: de aanlogcode waarmee u bent aangemeld mag de accounts van de "
            "databaseserver niet beheren. Alleen SYSDBA of een beheerder met de rol RDB$ADMIN kan een wachtwoord "
            "van een andere gebruiker instellen.")));
    std::throw_with_nested(rtl::Exception(
        TranslateText("De gebruiker is niet opgeslagen: de databaseserver kon het account van deze aanlogcode met "
                      "dit wachtwoord niet instellen. Probeer een andere aanlogcode of een ander wachtwoord; lukt "
                      "het niet, vraag dan de beheerder van de databaseserver om hulp.")));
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

// A text the server's account takes unchanged: printable ASCII. The
// library's connection passes texts as bytes (character set NONE), and the
// server's account fields are Unicode: a byte above 127 would not arrive as
// the clerk typed it.
bool IsPlainText(const std::string& Text)
{
    return std::all_of(Text.begin(), Text.end(), [](char C) {
        const auto c = static_cast<unsigned char>(C);
        return c >= 32 && c < 127;
    });
}

// A name for the server's account: what its field holds (31 characters), or
// nothing when the name is not plain text (then it is left out of the account).
std::string AccountName(const std::string& Name)
{
    return IsPlainText(Name) ? Name.substr(0, 31) : std::string();
}

// The text, cut to at most Bytes bytes without splitting a UTF-8 character.
std::string CutUtf8(const std::string& Text, size_t Bytes)
{
    if (Text.size() <= Bytes)
        return Text;
    size_t end = Bytes;
    while (end > 0 && (static_cast<unsigned char>(Text[end]) & 0xC0) == 0x80)
        --end;
    return rtl::TrimRight(Text.substr(0, end));
}

// The administration role exists in the database and Ident does not hold it yet.
bool RoleToGrant(db::TFbConnection& Connection, db::TFbTransaction& Transaction, const std::string& Ident)
{
    auto query = Query(Connection, Transaction,
                       "select (select count(*) from RDB$ROLES where RDB$ROLE_NAME = :ROLE), (select count(*) from "
                       "RDB$USER_PRIVILEGES where RDB$USER = :IDENT and RDB$RELATION_NAME = :GRANTED and "
                       "RDB$PRIVILEGE = 'M') from RDB$DATABASE");
    query->ParamByName("ROLE")->SetAsString(AdministrationRole);
    query->ParamByName("GRANTED")->SetAsString(AdministrationRole);
    query->ParamByName("IDENT")->SetAsString(Ident);
    query->Open();
    const bool grant = query->Fields()->Fields(0)->AsInteger() > 0 && query->Fields()->Fields(1)->AsInteger() == 0;
    query->Close();
    return grant;
}

// Sets the password (and names and state) of the database account Ident in
// Transaction; the server writes the account when Transaction commits. The
// statement holds the password, so an error is passed on without it.
void SetAccountPassword(db::TFbConnection& Connection, db::TFbTransaction& Transaction, const TFrmUsers& Form,
                        const std::string& Ident)
{
    if (!IsAccountName(Ident))
        Refuse("Een wachtwoord kan alleen worden ingesteld voor een aanlogcode van letters, cijfers en _.");
    // A statement that manages accounts takes no parameters: its texts are
    // quoted literals.
    std::string statement = "create or alter user " + Ident + " password " + rtl::QuotedStr(Form.Password);
    if (const std::string first = AccountName(Form.FirstName); !first.empty())
        statement += " firstname " + rtl::QuotedStr(first);
    if (const std::string last = AccountName(Form.LastName); !last.empty())
        statement += " lastname " + rtl::QuotedStr(last);
    // The account a login is attached with is active: only the server's
    // administrators may set the state, so a clerk's own account is left as it
    // is and the clerk can change his own password.
    if (!Form.Active || Ident != CurrentLogin(Connection, Transaction))
        statement += Form.Active ? " active" : " inactive";
    auto query = Query(Connection, Transaction, statement);
    query->SetParamCheck(false);
    try {
        query->ExecSQL();
        // The account works in the administration through its role (Ident is
        // an account name: letters, digits, "_" and "$").
        if (RoleToGrant(Connection, Transaction, Ident)) {
            auto grant = Query(Connection, Transaction, std::string("grant ") + AdministrationRole + " to " + Ident);
            grant->SetParamCheck(false);
            grant->ExecSQL();
        }
    } catch (const std::exception& E) {
        RethrowAccountError(E);
    }
}

// The TBL_USERS columns the form writes, as the row holds them.
const char* const FormColumns =
    "US_IDENT, US_NAME, US_FIRST_NAME, US_LAST_NAME, US_DESCRIPTION, US_BIRTHDATE, US_ACTIVE, US_LANGUAGE";

// The values of Query's current row, as text ("\0" for NULL).
std::vector<std::string> RowValues(db::TFbQuery& Query)
{
    std::vector<std::string> values;
    for (int i = 0; i < Query.Fields()->Count(); ++i) {
        db::TField* field = Query.Fields()->Fields(i);
        values.push_back(field->IsNull() ? std::string(1, '\0') : field->AsString());
    }
    return values;
}

[[noreturn]] void ChangedMeanwhile()
{
    Refuse("De gebruiker is intussen door een andere gebruiker gewijzigd of verwijderd; uw wijzigingen zijn niet "
           "opgeslagen. Sluit het venster met Annuleren en open de gebruiker opnieuw.");
}

// The row is held by another transaction that is still open: another clerk
// is saving it, or a tool changed it and has not committed yet.
[[noreturn]] void InUse()
{
    Refuse("De gebruiker wordt op dit moment door een andere gebruiker gewijzigd; uw wijzigingen zijn nog niet "
           "opgeslagen. Wacht tot die klaar is en druk dan opnieuw op Ok.");
}

[[noreturn]] void IdentTaken(const std::string& Ident)
{
    throw rtl::Exception(
        rtl::Format(TranslateText("De aanlogcode %s is al in gebruik. Kies een andere aanlogcode."), {Ident}));
}

// The unique index that keeps one account per login name, whatever its case.
constexpr const char* IdentIndex = "UNQ_TBL_USERS_IDENT";

TUserAccountRow::TFields FieldsOf(const TFrmUsers& Form)
{
    return {Form.Ident, Form.FirstName, Form.LastName, Form.Description, Form.BirthDate, Form.Active,
            Form.LanguageIndex};
}

// The column that a field of the form goes into, and whether Ok writes it.
struct TColumn {
    const char* Name;  // the parameter is the name without "US_"
    bool Write;
};

}  // namespace

TUserAccountRow LoadUserAccount(db::TFbConnection& Connection, int32_t UserId, TFrmUsers& Form)
{
    TUserAccountRow read;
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
                           std::string("select ") + FormColumns + " from TBL_USERS where US_ID = :ID");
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
        read.Values = RowValues(*query);
        read.Loaded = FieldsOf(Form);
        query->Close();
    }
    Form.Protected = UserId == 1;
    Form.AnotherActiveLogin = AnotherActiveAccount(Connection, *transaction, UserId);
    transaction->Commit();
    return read;
}

int32_t NewUserId(db::TFbConnection& Connection, db::TFbTransaction& Transaction)
{
    // Moved past rows written without it first, in the same step, so that two
    // such moves at once add up. A database whose generator no login has made
    // yet numbers on from the highest id.
    auto generator = Query(Connection, Transaction,
                           "select count(*) from RDB$GENERATORS where RDB$GENERATOR_NAME = 'GN_USERS'");
    generator->Open();
    const bool drawn = generator->Fields()->Fields(0)->AsInteger() > 0;
    generator->Close();
    auto next = Query(Connection, Transaction,
                      drawn ? "select gen_id(GN_USERS, 1 + maxvalue(0, coalesce(max(US_ID), 0) - gen_id(GN_USERS, 0))) "
                              "from TBL_USERS"
                            : "select coalesce(max(US_ID), 0) + 1 from TBL_USERS");
    next->Open();
    const int32_t id = next->Fields()->Fields(0)->AsInteger();
    next->Close();
    return id;
}

void SaveUserAccount(db::TFbConnection& Connection, TFrmUsers& Form, TUserAccountRow& Read)
{
    const std::string ident = rtl::UpperCase(rtl::Trim(Form.Ident));
    if (ident.empty())
        Refuse("Geef een aanlogcode op.");
    const bool storePassword = !Form.Password.empty() && !Connection.IsEmbedded();
    if (storePassword && (Form.Password.size() > 255 || !IsPlainText(Form.Password)))
        Refuse("Het wachtwoord is niet opgeslagen: een wachtwoord bestaat uit ten hoogste 255 letters zonder accent, "
               "cijfers, spaties en leestekens (zoals !, ? en -). Letters met een accent, het euroteken en "
               "stuurtekens kan de databaseserver niet als wachtwoord aannemen.");
    // A new row takes every column; an existing one the columns whose field
    // the clerk changed, so that what he left stays as stored (a NULL, a
    // login name in lower case). A language is written once one is chosen.
    const bool isNew = Form.UserId == 0;
    const TUserAccountRow::TFields& loaded = Read.Loaded;
    const bool names = isNew || Form.FirstName != loaded.FirstName || Form.LastName != loaded.LastName;
    const TColumn columns[] = {
        {"US_IDENT", isNew || ident != rtl::UpperCase(rtl::Trim(loaded.Ident))},
        {"US_FIRST_NAME", isNew || Form.FirstName != loaded.FirstName},
        {"US_LAST_NAME", isNew || Form.LastName != loaded.LastName},
        {"US_DESCRIPTION", isNew || Form.Description != loaded.Description},
        {"US_BIRTHDATE", isNew || Form.BirthDate != loaded.BirthDate},
        {"US_ACTIVE", isNew || Form.Active != loaded.Active},
        {"US_LANGUAGE", isNew || (Form.LanguageIndex >= 0 && Form.LanguageIndex != loaded.LanguageIndex)},
    };
    std::string assignments = names ? "US_NAME = coalesce(:NAME, US_NAME)" : "";
    for (const TColumn& column : columns)
        if (column.Write)
            assignments += std::string(assignments.empty() ? "" : ", ") + column.Name + " = :" + (column.Name + 3);
    // Left as it was read, with no password to set: nothing to write.
    if (assignments.empty() && Form.Password.empty())
        return;
    // The transaction does not wait for rows that another transaction holds:
    // the clerk is told at once that the user is in use, and the form stays
    // open for another Ok.
    rtl::Owned<db::TFbTransaction> transaction(rtl::New<db::TFbTransaction>());
    transaction->SetConnection(&Connection);
    transaction->SetLockTimeout(0);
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
            IdentTaken(ident);

        // The row must still be as the form read it: a save of another clerk
        // since then is not overwritten. The lock keeps it so until commit; a
        // row that another open transaction holds is in use, not changed.
        if (Form.UserId != 0) {
            auto current = Query(Connection, *transaction,
                                 std::string("select ") + FormColumns + " from TBL_USERS where US_ID = :ID with lock");
            current->ParamByName("ID")->SetAsInteger(Form.UserId);
            try {
                current->Open();
            } catch (const db::EFbError& E) {
                if (E.LockConflict())
                    InUse();
                throw;
            }
            const bool same = !current->Eof() && RowValues(*current) == Read.Values;
            current->Close();
            if (!same)
                ChangedMeanwhile();
        }
        int32_t id = Form.UserId;
        if (id == 0)
            id = NewUserId(Connection, *transaction);
        if (!assignments.empty()) {
            // The full name holds what fits of first and last name together.
            const std::string name = CutUtf8(rtl::Trim(Form.FirstName + " " + Form.LastName), 100);
            auto write = Query(Connection, *transaction,
                               isNew ? "insert into TBL_USERS (US_ID, US_IDENT, US_NAME, US_FIRST_NAME, "
                                       "US_LAST_NAME, US_DESCRIPTION, US_BIRTHDATE, US_ACTIVE, US_LANGUAGE) values "
                                       "(:ID, :IDENT, :NAME, :FIRST_NAME, :LAST_NAME, :DESCRIPTION, :BIRTHDATE, "
                                       ":ACTIVE, :LANGUAGE)"
                                     : "update TBL_USERS set " + assignments + " where US_ID = :ID");
            // Sets the parameter Name when the statement has it; Set gets it.
            const auto bind = [&write](const char* Name, auto Set) {
                if (db::TParam* param = write->Params()->FindParam(Name))
                    Set(*param);
            };
            const auto text = [&bind](const char* Name, const std::string& Value) {
                bind(Name, [&Value](db::TParam& Param) {
                    if (Value.empty())
                        Param.Clear();
                    else
                        Param.SetAsString(Value);
                });
            };
            write->ParamByName("ID")->SetAsInteger(id);
            text("IDENT", ident);
            text("NAME", name);
            text("FIRST_NAME", Form.FirstName);
            text("LAST_NAME", Form.LastName);
            text("DESCRIPTION", Form.Description);
            bind("BIRTHDATE", [&Form](db::TParam& Param) {
                if (Form.BirthDate == 0)
                    Param.Clear();
                else
                    Param.SetAsDateTime(Form.BirthDate);
            });
            text("ACTIVE", Form.Active ? "T" : "F");
            bind("LANGUAGE", [&Form](db::TParam& Param) {
                if (Form.LanguageIndex < 0)
                    Param.Clear();
                else
                    Param.SetAsInteger(Form.LanguageIndex);
            });
            try {
                write->ExecSQL();
            } catch (const db::EFbError& E) {
                if (E.LockConflict())
                    InUse();
                // Another transaction, not yet committed, gives an account
                // this login name: the check above could not see it.
                if (E.DuplicateKey() && E.Message().find(IdentIndex) != std::string::npos)
                    IdentTaken(ident);
                throw;
            }
            if (write->RowsAffected() != 1)
                throw rtl::Exception(rtl::Format(TranslateText("Er is geen gebruiker met nummer %d."), {id}));
        }
        auto written = Query(Connection, *transaction, std::string("select ") + FormColumns + " from TBL_USERS where US_ID = :ID");
        written->ParamByName("ID")->SetAsInteger(id);
        written->Open();
        std::vector<std::string> values = RowValues(*written);
        written->Close();

        if (storePassword) {
            SetAccountPassword(Connection, *transaction, Form, ident);
            try {
                transaction->Commit();
            } catch (const std::exception& E) {
                RethrowAccountError(E);
            }
        } else {
            transaction->Commit();
        }
        Form.UserId = id;
        Form.Ident = ident;
        Read.Values = std::move(values);
        Read.Loaded = FieldsOf(Form);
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

std::string LogonPasswordWarning(db::TFbConnection& Connection, const TFrmUsers& Form)
{
    if (Form.Password.empty() || Connection.IsEmbedded())
        return {};
    const TLocalConfiguration& settings = LocalConfig();
    std::string login;
    std::string file;
    if (settings.UseLogonFile) {
        file = settings.DataFolder + "/kvlogon.ini";
        std::ifstream logon(file);
        std::getline(logon, login);
    } else {
        login = DatabaseCredentials().User;
        file = ConfigurationFile();
    }
    const std::string ident = rtl::UpperCase(rtl::Trim(Form.Ident));
    if (Form.UserId != 1 && ident != rtl::UpperCase(rtl::Trim(login)))
        return {};
    return rtl::Format(TranslateText("U wijzigt het wachtwoord van %s, de aanlogcode waarmee de administratie "
                                     "aanlogt. Het oude wachtwoord staat in %s: pas dat bestand aan na het "
                                     "opslaan, anders mislukt de volgende aanmelding. Wachtwoord wijzigen?"),
                       {ident, file});
}
