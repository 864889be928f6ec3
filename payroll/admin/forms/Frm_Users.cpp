/*
 * Builds the user-account dialog in code and moves data between the caller's plain fields and its
 * controls. The caller sets the public fields. FormShow translates the texts and copies the fields
 * into the controls, remembering what each text control and the language list then show.
 * btnOkClick copies back only what differs from that remembered state, so a field the controls
 * cannot show exactly survives an Ok that leaves it untouched. FieldsFit checks byte lengths
 * before any copy, and the system-account rule decides only whether the dialog closes.
 */
#include "Frm_Users.h"

#include "AdminForms.h"
#include "DateField.h"
#include "DateUtils.h"
#include "KvMessages.h"
#include "MessageSeam.h"
#include "SlotGuard.h"
#include "SysUtils.h"
#include "un_wobHtml.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

// LanguageIndex is a position in this list, so reordering it changes which language every stored
// index names.
const char* const Languages[] = {"Nederlands", "Duits", "Engels", "Spaans", "Frans Belgisch", "Frans Frans",
                                 "Italiaans", "Vlaams", "Portugees", "Spaans argentijns", "Portugees Braziliaans"};

// Captions in the order Label1 to Label8. The constructor's row calls take them in this order, and
// FormShow translates label i from entry i.
const char* const LabelCaptions[] = {"Gebruikersnummer", "Aanlogcode", "Voornaam",      "Achternaam",
                                     "Omschrijving",     "Wachtwoord", "Geboortedatum", "Taalcode"};

QString Q(const std::string& Text)
{
    // Both helpers convert through UTF-8, which is why bytes that are no UTF-8 do not come back
    // the same from a control.
    return QString::fromStdString(Text);
}

std::string S(const QString& Text)
{
    return Text.toStdString();
}

// A birth date of 0 is none: an empty field.
QDate ToQDate(double Value)
{
    if (Value == 0)
        return {};
    int year = 0, month = 0, day = 0;
    rtl::DecodeDate(Value, year, month, day);
    return QDate(year, month, day);
}

double FromQDate(const QDate& Value)
{
    // An empty (invalid) date goes back as 0, the number for none, so the empty case round-trips
    // with ToQDate.
    if (!Value.isValid())
        return 0;
    return rtl::EncodeDate(Value.year(), Value.month(), Value.day());
}

}  // namespace

TFrmUsers::TFrmUsers(QWidget* Owner) : TFrmKorVane(Owner)
{
    setObjectName("FrmUsers");
    setWindowTitle("Gebruikers");
    auto* layout = new QVBoxLayout(this);
    pnlHeader = new TwobHtmlPanel(this);
    pnlHeader->setObjectName("pnlHeader");
    pnlHeader->setMinimumHeight(60);
    layout->addWidget(pnlHeader);

    auto* form = new QFormLayout;
    int labelIndex = 0;
    const auto row = [&](QLabel*& Label, const char* Name, QWidget* Control) {
        Label = new QLabel(LabelCaptions[labelIndex++], this);
        Label->setObjectName(Name);
        form->addRow(Label, Control);
    };
    EditUS_ID = new QLineEdit(this);
    EditUS_ID->setObjectName("EditUS_ID");
    // The id is only shown: read-only and disabled, filled by FormShow from UserId.
    EditUS_ID->setReadOnly(true);
    EditUS_ID->setEnabled(false);
    EditUS_IDENT = new QLineEdit(this);
    EditUS_IDENT->setObjectName("EditUS_IDENT");
    // At most 8 characters are accepted. Each edit by the clerk is turned to upper case and the
    // cursor is put back, because setText would move it to the end. textEdited is not emitted for
    // the program's own setText, so this handler does not call itself.
    EditUS_IDENT->setMaxLength(8);
    gui::GuardedConnect(EditUS_IDENT, &QLineEdit::textEdited, this, [this](const QString& Text) {
        if (Text != Text.toUpper()) {
            const int cursor = EditUS_IDENT->cursorPosition();
            EditUS_IDENT->setText(Text.toUpper());
            EditUS_IDENT->setCursorPosition(cursor);
        }
    });
    EditUS_FIRST_NAME = new QLineEdit(this);
    EditUS_FIRST_NAME->setObjectName("EditUS_FIRST_NAME");
    EditUS_LAST_NAME = new QLineEdit(this);
    EditUS_LAST_NAME->setObjectName("EditUS_LAST_NAME");
    EditUS_DESCRIPTION = new QLineEdit(this);
    EditUS_DESCRIPTION->setObjectName("EditUS_DESCRIPTION");
    Editpassword = new QLineEdit(this);
    Editpassword->setObjectName("Editpassword");
    Editpassword->setEchoMode(QLineEdit::Password);
    // Typed as dd-MM-yyyy, from 1-1-1900 (day 0 of the stored dates means none).
    DateEdit1 = new gui::TDateField(this);
    DateEdit1->setObjectName("DateEdit1");
    cbLanguage = new QComboBox(this);
    cbLanguage->setObjectName("cbLanguage");
    for (const char* language : Languages)
        cbLanguage->addItem(language);
    // The check box takes a row without a label, after the eight labelled ones.
    EditUserActive = new QCheckBox("Gebruiker actief", this);
    EditUserActive->setObjectName("EditUserActive");

    row(Label1, "Label1", EditUS_ID);
    row(Label2, "Label2", EditUS_IDENT);
    row(Label3, "Label3", EditUS_FIRST_NAME);
    row(Label4, "Label4", EditUS_LAST_NAME);
    row(Label5, "Label5", EditUS_DESCRIPTION);
    row(Label6, "Label6", Editpassword);
    row(Label7, "Label7", DateEdit1);
    row(Label8, "Label8", cbLanguage);
    form->addRow(QString(), EditUserActive);
    layout->addLayout(form);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnOk = new QPushButton("Ok", this);
    btnOk->setObjectName("btnOk");
    btnOk->setDefault(true);
    btnCancel = new QPushButton("Annuleren", this);
    btnCancel->setObjectName("btnCancel");
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    buttons->addStretch();
    layout->addLayout(buttons);
    gui::GuardedConnect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
    gui::GuardedConnect(btnCancel, &QPushButton::clicked, this, [this] { reject(); });
    resize(420, 420);
    // Until FormShow runs, the remembered language is the position the filled list starts at.
    FShownLanguage = cbLanguage->currentIndex();
}

std::array<std::pair<QLineEdit*, std::string*>, 5> TFrmUsers::TextControls()
{
    // Pairs each text edit with the field it shows, in the order FShownTexts is indexed by. The
    // copies in FormShow and in btnOkClick both walk this one list.
    return {{{EditUS_IDENT, &Ident},
             {EditUS_FIRST_NAME, &FirstName},
             {EditUS_LAST_NAME, &LastName},
             {EditUS_DESCRIPTION, &Description},
             {Editpassword, &Password}}};
}

void TFrmUsers::FormShow()
{
    // Only user 1 under Protected is locked: its login, names, description, active box and birth
    // date. The password and language stay open.
    if (UserId == 1 && Protected) {
        for (QWidget* control : std::initializer_list<QWidget*>{EditUS_IDENT, EditUS_FIRST_NAME, EditUS_LAST_NAME,
                                                                 EditUS_DESCRIPTION, EditUserActive, DateEdit1})
            control->setEnabled(false);
    }
    pnlHeader->SetText(Q("<BR><IND x=\"20\"><B>" + TranslateText("Gebruiker") + "</B><BR><BR><IND x=\"40\">" +
                         TranslateText("Invoer gegevens voor gebruiker, alstublieft!") + ".<BR><BR>"));
    // Labels are translated at each show from their captions, not from their current texts, so
    // showing twice does not translate a translation.
    QLabel* const labels[] = {Label1, Label2, Label3, Label4, Label5, Label6, Label7, Label8};
    for (size_t i = 0; i < std::size(labels); ++i)
        labels[i]->setText(Q(TranslateText(LabelCaptions[i])));
    EditUserActive->setText(Q(TranslateText("Gebruiker actief")));
    setWindowTitle(Q(TranslateText("Gebruikers")));

    EditUS_ID->setText(QString::number(UserId));
    const auto texts = TextControls();
    for (size_t i = 0; i < texts.size(); ++i) {
        texts[i].first->setText(Q(*texts[i].second));
        // The remembered text is read back from the control, not taken from the field. Example:
        // Ident ADMINISTRATOR shows as ADMINIST (8 characters). That is what an untouched Ok
        // compares against, so Ident stays ADMINISTRATOR.
        FShownTexts[i] = texts[i].first->text();
    }
    DateEdit1->SetDate(ToQDate(BirthDate));
    EditUserActive->setChecked(Active);
    // A LanguageIndex outside the list selects nothing (-1), and -1 becomes the remembered
    // position. An Ok without a new choice then keeps the index, for example 15.
    cbLanguage->setCurrentIndex(LanguageIndex >= 0 && LanguageIndex < cbLanguage->count() ? LanguageIndex : -1);
    FShownLanguage = cbLanguage->currentIndex();
}

// The longest text, in bytes, that each field's column holds: a longer one is
// refused on Ok, naming the field, before anything is written.
bool TFrmUsers::FieldsFit()
{
    struct TLimit {
        QLineEdit* Edit;
        QLabel* Label;
        int Bytes;
    };
    for (const TLimit& limit : {TLimit{EditUS_IDENT, Label2, 31}, TLimit{EditUS_FIRST_NAME, Label3, 50},
                                TLimit{EditUS_LAST_NAME, Label4, 50}, TLimit{EditUS_DESCRIPTION, Label5, 100},
                                TLimit{Editpassword, Label6, 255}}) {
        // The text is measured in UTF-8 bytes, as the column counts them. Example: 99 letters plus
        // an é in the description make 101 bytes against 100 and are refused, named by the label's
        // translated text.
        const std::string text = S(limit.Edit->text());
        if (static_cast<int>(text.size()) <= limit.Bytes)
            continue;
        rtl::ShowMessageOfKind(rtl::TMsgDlgType::mtError, FieldTooLong(S(limit.Label->text()), text, limit.Bytes));
        limit.Edit->setFocus();
        return false;
    }
    return true;
}

void TFrmUsers::btnOkClick()
{
    // The date is read before the length check and before any field is copied.
    const QDate birthDate = DateEdit1->Date();
    if (!FieldsFit())
        return;
    // Refused when no other active login exists and the box is unchecked. The message is shown,
    // but the fields are still copied below; only the closing is withheld.
    const bool refused = !AnotherActiveLogin && !EditUserActive->isChecked();
    if (refused)
        rtl::ShowMessageOfKind(rtl::TMsgDlgType::mtInformation,
                               TranslateText("Er moet minstens 1 actieve login-rekening naast SYSDBA"));
    const auto texts = TextControls();
    for (size_t i = 0; i < texts.size(); ++i)
        if (texts[i].first->text() != FShownTexts[i]) {
            FShownTexts[i] = texts[i].first->text();
            *texts[i].second = S(FShownTexts[i]);
        }
    // Birth date and active state are copied on every Ok, whether or not their controls changed.
    BirthDate = FromQDate(birthDate);
    Active = EditUserActive->isChecked();
    // The language follows the same rule as the texts: an unchanged list position leaves
    // LanguageIndex as set, even when it lies outside the list.
    if (cbLanguage->currentIndex() != FShownLanguage) {
        FShownLanguage = cbLanguage->currentIndex();
        LanguageIndex = FShownLanguage;
    }
    if (!refused)
        accept();
}
