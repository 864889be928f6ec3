/*
 * Builds three dialogs of the translation database: the CSV settings form, the find-and-replace
 * form and the similar-sentences wizard. The CSV form mirrors each line edit into a one-character
 * field and only accepts when both fields are set and differ. The find-and-replace form owns one
 * search options object that GetOptions rewrites from the widgets on every call. Its buttons only
 * pass an action name to OnCommand, and one instance at a time is reached through FindReplaceForm
 * and destroyed by FreeFindReplaceForm. The wizard needs SetModel before it is shown, moves
 * through introduction, options, filtering and overview pages, and runs FilterSimilar on the model
 * with OnBusy and OnIdle around the work.
 */
#include "TDBDialogs.h"

#include "ClassBuilder.h"
#include "EdGlobals.h"
#include "EdMessages.h"
#include "EdQt.h"
#include "MessageSeam.h"
#include "SlotGuard.h"
#include "TDBModel.h"
#include "kelTranslationDB.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFont>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QVBoxLayout>

// The constructor copies Language and Country from the region, so GetOptions later reads the codes
// from this info rather than from the region.
RTL_IMPLEMENT_CLASS(TkelSupportedRegionInfo, rtl::TObject)

TkelSupportedRegionInfo::TkelSupportedRegionInfo(TkelSupportedRegion* Region)
    : Region(Region), Language(Region->Language()), Country(Region->Country())
{
}

namespace {

// Sets the object name and returns the same widget, so a widget can be created, named and assigned
// in one expression.
template <class W>
W* Named(W* Widget, const char* Name)
{
    Widget->setObjectName(Name);
    return Widget;
}

// The caption goes through Tr before Q, so the button text is translated when it is built; note
// the order of the arguments: object name first, caption second.
QPushButton* Button(QWidget* Parent, const char* Name, const char* Caption)
{
    return Named(new QPushButton(Q(Tr(Caption)), Parent), Name);
}

// The one character of Text when it is one byte, NUL otherwise.
char OneCharacter(const QString& Text)
{
    // For example "," gives ',', while "" or ";;" gives NUL; so does a single character that S
    // turns into more than one byte.
    const std::string bytes = S(Text);
    return bytes.size() == 1 ? bytes[0] : '\0';
}

}  // namespace

// ---------------------------------------------------------------- CSV settings

TCSVConfigForm::TCSVConfigForm(QWidget* Parent) : QDialog(Parent)
{
    setObjectName("CSVConfigForm");
    setWindowTitle(Q(Tr("CSV Configuration")));
    auto* layout = new QVBoxLayout(this);
    lblInfo = Named(new QLabel(Q(Tr("Specify the delimiter and quote character for the CSV file:")), this), "lblInfo");
    layout->addWidget(lblInfo);
    auto* grid = new QGridLayout;
    edtDelimiter = Named(new QLineEdit(this), "edtDelimiter");
    edtQuoteChar = Named(new QLineEdit(this), "edtQuoteChar");
    grid->addWidget(Named(new QLabel(Q(Tr("Delimiter character:")), this), "lblDelimiter"), 0, 0);
    grid->addWidget(edtDelimiter, 0, 1);
    grid->addWidget(Named(new QLabel(Q(Tr("Quote character:")), this), "lblQuoteChar"), 1, 0);
    grid->addWidget(edtQuoteChar, 1, 1);
    layout->addLayout(grid);
    btnOK = Button(this, "btnOK", "&OK");
    btnOK->setDefault(true);
    btnCancel = Button(this, "btnCancel", "&Cancel");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    // Delimiter and QuoteChar follow every edit, so btnOKClick reads these fields and not the line
    // edits; typing a second character turns the field back to NUL.
    gui::GuardedConnect(edtDelimiter, &QLineEdit::textChanged, this,
                        [this](const QString& Text) { Delimiter = OneCharacter(Text); });
    gui::GuardedConnect(edtQuoteChar, &QLineEdit::textChanged, this,
                        [this](const QString& Text) { QuoteChar = OneCharacter(Text); });
    gui::GuardedConnect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    // Cancel closes without any of the checks of btnOKClick.
    gui::GuardedConnect(btnCancel, &QPushButton::clicked, this, [this] { reject(); });
}

// A NUL value shows as an empty edit. setText emits textChanged only when the text changes, so the
// direct assignments keep the fields right when an edit already shows that text.
void TCSVConfigForm::SetValues(char Delimiter, char QuoteChar)
{
    edtDelimiter->setText(Delimiter ? Q(std::string(1, Delimiter)) : QString());
    edtQuoteChar->setText(QuoteChar ? Q(std::string(1, QuoteChar)) : QString());
    this->Delimiter = Delimiter;
    this->QuoteChar = QuoteChar;
}

// The checks run in order and each failure keeps the dialog open: missing delimiter, then missing
// quote character, then equal characters; for example ';' and ';' reach the warning, ';' and '"'
// are accepted.
void TCSVConfigForm::btnOKClick()
{
    const char* caller = "TCSVConfForm.FormClose";
    if (!Delimiter) {
        // Message 100121 gets the name of the missing field as its argument.
        GMessages->ShowMessage(100121, caller, {Tr("delimiter character")});
        return;
    }
    if (!QuoteChar) {
        GMessages->ShowMessage(100121, caller, {Tr("quote character")});
        return;
    }
    // A table whose delimiter is its quote character cannot be read back.
    if (Delimiter == QuoteChar) {
        rtl::ShowMessageOfKind(rtl::TMsgDlgType::mtWarning,
                               Tr("The delimiter and the quote character must be different characters."));
        return;
    }
    accept();
}

// ---------------------------------------------------------------- find and replace

TFindReplaceForm::TFindReplaceForm(QWidget* Parent)
    : QDialog(Parent, Qt::Dialog | Qt::WindowStaysOnTopHint), FOptions(rtl::New<TkelTDBSearchOptions>())
{
    // FOptions is created in the member initializer and freed in the destructor; GetOptions hands
    // out this same object each time.
    setObjectName("FindReplaceForm");
    setWindowTitle(Q(Tr("Find")));
    auto* layout = new QVBoxLayout(this);
    // The tab bar has no pages of its own; switching tabs only shows or hides the replace widgets
    // through ShowReplace.
    tcFindReplace = Named(new QTabBar(this), "tcFindReplace");
    tcFindReplace->addTab(Q(Tr("Find")));
    tcFindReplace->addTab(Q(Tr("Replace")));
    layout->addWidget(tcFindReplace);

    auto* texts = new QGridLayout;
    lblFindText = Named(new QLabel(Q(Tr("Text to find:")), this), "lblFindText");
    edtFindText = Named(new QLineEdit(this), "edtFindText");
    lblReplaceText = Named(new QLabel(Q(Tr("Replace with:")), this), "lblReplaceText");
    edtReplaceText = Named(new QLineEdit(this), "edtReplaceText");
    texts->addWidget(lblFindText, 0, 0);
    texts->addWidget(edtFindText, 0, 1);
    texts->addWidget(lblReplaceText, 1, 0);
    texts->addWidget(edtReplaceText, 1, 1);
    layout->addLayout(texts);

    btnOptions = Button(this, "btnOptions", "Options");
    btnOptions->setLayoutDirection(Qt::RightToLeft);  // the glyph on the right
    btnReplaceAll = Button(this, "btnReplaceAll", "Replace &All");
    btnReplace = Button(this, "btnReplace", "&Replace");
    btnFindNext = Button(this, "btnFindNext", "&Find Next");
    // Find Next is the default button, so Enter in the text fields searches.
    btnFindNext->setDefault(true);
    btnCancel = Button(this, "btnCancel", "&Cancel");
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnOptions);
    buttons->addStretch(1);
    for (QPushButton* button : {btnReplaceAll, btnReplace, btnFindNext, btnCancel})
        buttons->addWidget(button);
    layout->addLayout(buttons);

    // Every search option lives in this one widget, so ShowOptions can hide or show all of them at
    // once.
    FOptionsArea = new QWidget(this);
    auto* options = new QVBoxLayout(FOptionsArea);
    auto* separator = new QFrame(FOptionsArea);
    separator->setFrameShape(QFrame::HLine);
    options->addWidget(separator);
    auto* search = new QHBoxLayout;
    search->addWidget(Named(new QLabel(Q(Tr("Search:")), FOptionsArea), "lblSearch"));
    cmbSearch = Named(new QComboBox(FOptionsArea), "cmbSearch");
    cmbSearch->addItem(Q(Tr("Up")));
    cmbSearch->addItem(Q(Tr("Down")));
    // Index 1 is "Down"; GetOptions maps index 0 to sdUp and any other index to sdDown.
    cmbSearch->setCurrentIndex(1);
    search->addWidget(cmbSearch);
    search->addStretch(1);
    options->addLayout(search);
    chkWholeWord = Named(new QCheckBox(Q(Tr("Match &whole word only")), FOptionsArea), "chkWholeWord");
    chkMatchCase = Named(new QCheckBox(Q(Tr("Match &case")), FOptionsArea), "chkMatchCase");
    rbAllRegions = Named(new QRadioButton(Q(Tr("Search in all regions")), FOptionsArea), "rbAllRegions");
    rbSelectedRegions =
        Named(new QRadioButton(Q(Tr("Search only in the following regions:")), FOptionsArea), "rbSelectedRegions");
    rbAllRegions->setChecked(true);
    lvRegions = Named(new QListWidget(FOptionsArea), "lvRegions");
    // The region list stays disabled until rbSelectedRegions turns on, through the toggled
    // connection below.
    lvRegions->setEnabled(false);
    for (QWidget* w : std::initializer_list<QWidget*>{chkWholeWord, chkMatchCase, rbAllRegions, rbSelectedRegions, lvRegions})
        options->addWidget(w);
    layout->addWidget(FOptionsArea, 1);

    // Tab index 1 is the Replace tab; any other index hides the replace widgets.
    gui::GuardedConnect(tcFindReplace, &QTabBar::currentChanged, this, [this](int Tab) { ShowReplace(Tab == 1); });
    gui::GuardedConnect(btnOptions, &QPushButton::clicked, this, [this] { ShowOptions(!FOptionsShown); });
    gui::GuardedConnect(btnCancel, &QPushButton::clicked, this, [this] { close(); });
    gui::GuardedConnect(rbSelectedRegions, &QRadioButton::toggled, this,
                        [this](bool On) { lvRegions->setEnabled(On); });
    // These buttons do no searching themselves: each click passes its action name to OnCommand,
    // and with OnCommand unset a click does nothing.
    const std::pair<QPushButton*, const char*> commands[] = {{btnFindNext, "actEditDialogFindNext"},
                                                             {btnReplace, "actEditDialogReplace"},
                                                             {btnReplaceAll, "actEditDialogReplaceAll"}};
    for (auto [button, action] : commands) {
        // The name is copied into a std::string that the lambda captures by value, so each
        // connection keeps its own action name.
        std::string name = action;
        gui::GuardedConnect(button, &QPushButton::clicked, this, [this, name] {
            if (OnCommand)
                OnCommand(name);
        });
    }
    // The filter records in FOptions->ReplaceAll which of the two replace buttons took focus, and
    // focus comes before the click that sends the command.
    btnReplace->installEventFilter(this);
    btnReplaceAll->installEventFilter(this);
    // The form starts on the Find tab with the replace widgets hidden and the options collapsed.
    ShowReplace(false);
    ShowOptions(false);
    SelectFindTab();
}

TFindReplaceForm::~TFindReplaceForm()
{
    // List items hold only a void pointer to their info, so ClearRegions frees the infos before
    // the options object goes.
    ClearRegions();
    rtl::Free(FOptions);
}

std::string TFindReplaceForm::GetFindText() const
{
    return S(edtFindText->text());
}

std::string TFindReplaceForm::GetReplaceText() const
{
    return S(edtReplaceText->text());
}

TkelTDBSearchOptions* TFindReplaceForm::GetOptions()
{
    // Every field is rewritten from the widgets on each call, and the caller gets the object the
    // form owns, not a copy.
    FOptions->Direction = cmbSearch->currentIndex() == 0 ? sdUp : sdDown;
    FOptions->MatchWholeWord = chkWholeWord->isChecked();
    FOptions->MatchCase = chkMatchCase->isChecked();
    FOptions->OnlySelectedRegions = rbSelectedRegions->isChecked();
    // SearchRegions is emptied on each call and refilled only in selected-regions mode; for
    // example, with three rows, only the second checked and rbSelectedRegions on, it holds one
    // region.
    FOptions->SearchRegions->RemoveAll();
    if (FOptions->OnlySelectedRegions) {
        for (int i = 0; i < lvRegions->count(); ++i) {
            QListWidgetItem* entry = lvRegions->item(i);
            // UserRole holds the raw pointer that AddRegion stored; a row without one is skipped
            // even when checked.
            auto* info = static_cast<TkelSupportedRegionInfo*>(entry->data(Qt::UserRole).value<void*>());
            if (entry->checkState() == Qt::Checked && info)
                FOptions->SearchRegions->AddRegion(info->Language, info->Country);
        }
    }
    return FOptions;
}

// The height is fixed at 412 pixels with the options open and 218 closed, and the arrow icon
// points up or down to match.
void TFindReplaceForm::ShowOptions(bool Shown)
{
    FOptionsShown = Shown;
    FOptionsArea->setVisible(Shown);
    btnOptions->setIcon(style()->standardIcon(Shown ? QStyle::SP_ArrowUp : QStyle::SP_ArrowDown));
    setFixedHeight(Shown ? 412 : 218);
}

void TFindReplaceForm::ShowReplace(bool Visible)
{
    for (QWidget* w : std::initializer_list<QWidget*>{lblReplaceText, edtReplaceText, btnReplace, btnReplaceAll})
        w->setVisible(Visible);
}

// Sets the tab and the replace widgets together; setCurrentIndex also emits currentChanged when
// the tab changes, which calls ShowReplace again with the same value.
void TFindReplaceForm::SelectFindTab()
{
    tcFindReplace->setCurrentIndex(0);
    ShowReplace(false);
}

void TFindReplaceForm::SelectReplaceTab()
{
    tcFindReplace->setCurrentIndex(1);
    ShowReplace(true);
}

// Frees each info before clear(), because deleting the items does not free the objects their data
// points to.
void TFindReplaceForm::ClearRegions()
{
    for (int i = 0; i < lvRegions->count(); ++i)
        rtl::Free(static_cast<TkelSupportedRegionInfo*>(lvRegions->item(i)->data(Qt::UserRole).value<void*>()));
    lvRegions->clear();
}

void TFindReplaceForm::AddRegion(TkelSupportedRegion* Region)
{
    // Each region is appended unchecked, and its item owns a new info until ClearRegions.
    auto* entry = new QListWidgetItem(Q(Region->GetName()), lvRegions);
    entry->setFlags(entry->flags() | Qt::ItemIsUserCheckable);
    entry->setCheckState(Qt::Unchecked);
    entry->setData(Qt::UserRole, QVariant::fromValue<void*>(rtl::New<TkelSupportedRegionInfo>(Region)));
}

bool TFindReplaceForm::eventFilter(QObject* Watched, QEvent* Event)
{
    // Only FocusIn is looked at, and the event is always passed on to the base filter, so the
    // buttons still get their focus.
    if (Event->type() == QEvent::FocusIn) {
        if (Watched == btnReplace)
            FOptions->ReplaceAll = false;
        else if (Watched == btnReplaceAll)
            FOptions->ReplaceAll = true;
    }
    return QDialog::eventFilter(Watched, Event);
}

void TFindReplaceForm::showEvent(QShowEvent* Event)
{
    // The find text takes focus each time the form is shown, not only the first time.
    QDialog::showEvent(Event);
    edtFindText->setFocus();
}

namespace {
// QPointer turns null when the form is deleted, whether by its parent or by FreeFindReplaceForm,
// so the next FindReplaceForm call builds a new one.
QPointer<TFindReplaceForm> GFindReplaceForm;
}

// Parent is used only when a form must be created; with no form and a null Parent this returns
// null.
TFindReplaceForm* FindReplaceForm(QWidget* Parent)
{
    if (!GFindReplaceForm && Parent)
        GFindReplaceForm = new TFindReplaceForm(Parent);
    return GFindReplaceForm;
}

void FreeFindReplaceForm()
{
    // Deleting through a null QPointer does nothing, so a second call is harmless.
    delete GFindReplaceForm.data();
}

// ---------------------------------------------------------------- similar sentences

namespace {

// Draws a suffix at 2 pixels from the entry's left and top edges, black on
// white.
class TSuffixDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override
    {
        // Works on a copy of the style option: black text on white, with the rectangle moved 2
        // pixels right and down.
        QStyleOptionViewItem option = Option;
        option.palette.setColor(QPalette::Text, Qt::black);
        option.palette.setColor(QPalette::Base, Qt::white);
        option.rect.adjust(2, 2, 0, 0);
        QStyledItemDelegate::paint(Painter, option, Index);
    }
};

// The label is added only when Text is not empty, and pages are appended in call order, so the
// order of the calls below is the stack order.
QWidget* Page(QStackedWidget* Steps, const char* Name, const std::string& Text)
{
    auto* page = Named(new QWidget(Steps), Name);
    auto* layout = new QVBoxLayout(page);
    if (!Text.empty()) {
        auto* label = new QLabel(Q(Text), page);
        label->setWordWrap(true);
        layout->addWidget(label);
    }
    Steps->addWidget(page);
    return page;
}

}  // namespace

TSimilarForm::TSimilarForm(QWidget* Parent) : QDialog(Parent)
{
    setObjectName("SimilarForm");
    setWindowTitle(Q(Tr("Translate Database")));
    auto* layout = new QVBoxLayout(this);
    lblTitle = Named(new QLabel(this), "lblTitle");
    // Without automatic background filling the white Window colour of the palette would not be
    // painted behind the title.
    lblTitle->setAutoFillBackground(true);
    QPalette palette = lblTitle->palette();
    palette.setColor(QPalette::Window, Qt::white);
    lblTitle->setPalette(palette);
    QFont bold = lblTitle->font();
    bold.setBold(true);
    lblTitle->setFont(bold);
    lblTitle->setMargin(8);
    layout->addWidget(lblTitle);
    pcSteps = Named(new QStackedWidget(this), "pcSteps");
    layout->addWidget(pcSteps, 1);

    tsIntroduction = Page(pcSteps, "tsIntroduction",
                          Tr("This wizard removes ampersands and suffixes from the sentences of the translation "
                             "database and merges the sentences that become equal."));
    tsOptions = Page(pcSteps, "tsOptions", "");
    // The cast succeeds because Page gave every page a QVBoxLayout.
    auto* options = qobject_cast<QVBoxLayout*>(tsOptions->layout());
    chkIgnoreAmpersand = Named(new QCheckBox(Q(Tr("Ignore ampersand (&&)")), tsOptions), "chkIgnoreAmpersand");
    chkIgnoreAmpersand->setChecked(true);
    options->addWidget(chkIgnoreAmpersand);
    options->addWidget(Named(
        new QLabel(Q(Tr("Define the suffixes that must be ignored in the translation database:")), tsOptions),
        "lblSuffixes"));
    lbSuffixes = Named(new QListWidget(tsOptions), "lbSuffixes");
    // Extended selection lets btnRemoveClick delete several suffixes at once.
    lbSuffixes->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lbSuffixes->setFont(QFont("Courier New"));
    lbSuffixes->setItemDelegate(new TSuffixDelegate(lbSuffixes));
    // ":" and "..." are the suffixes listed by default; each is passed to FilterSimilar as one
    // entry of Suffixes.
    lbSuffixes->addItems({":", "..."});
    options->addWidget(lbSuffixes, 1);
    auto* suffixRow = new QHBoxLayout;
    edtAddSuffix = Named(new QLineEdit(tsOptions), "edtAddSuffix");
    // The filter makes Return in the suffix edit add the suffix instead of pressing a dialog
    // button.
    edtAddSuffix->installEventFilter(this);
    btnAdd = Button(tsOptions, "btnAdd", "&Add...");
    btnRemove = Button(tsOptions, "btnRemove", "&Remove");
    suffixRow->addWidget(edtAddSuffix, 1);
    suffixRow->addWidget(btnAdd);
    suffixRow->addWidget(btnRemove);
    options->addLayout(suffixRow);
    chkConfirm = Named(new QCheckBox(Q(Tr("Ask for confirmation before overwriting translation")), tsOptions),
                       "chkConfirm");
    options->addWidget(chkConfirm);
    tsFiltering = Page(pcSteps, "tsFiltering", "");
    pbFiltering = Named(new QProgressBar(tsFiltering), "pbFiltering");
    tsFiltering->layout()->addWidget(pbFiltering);
    tsOverview = Page(pcSteps, "tsOverview", Tr("The similar sentences were merged."));

    btnBack = Button(this, "btnBack", "< &Back");
    btnNext = Button(this, "btnNext", "&Next >");
    btnCancel = Button(this, "btnCancel", "&Cancel");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton* button : {btnBack, btnNext, btnCancel})
        buttons->addWidget(button);
    layout->addLayout(buttons);
    gui::GuardedConnect(btnNext, &QPushButton::clicked, this, [this] { btnNextClick(); });
    gui::GuardedConnect(btnBack, &QPushButton::clicked, this, [this] { btnBackClick(); });
    gui::GuardedConnect(btnCancel, &QPushButton::clicked, this, [this] { reject(); });
    gui::GuardedConnect(btnAdd, &QPushButton::clicked, this, [this] { btnAddClick(); });
    gui::GuardedConnect(btnRemove, &QPushButton::clicked, this, [this] { btnRemoveClick(); });
    resize(480, 400);
}

// Must be called before each run: it sets the model Filter works on, clears the progress bar and
// returns to the introduction.
void TSimilarForm::SetModel(TTDBModel* Model)
{
    FModel = Model;
    pbFiltering->setValue(0);
    ShowPage(tsIntroduction);
}

void TSimilarForm::ShowPage(QWidget* Page)
{
    pcSteps->setCurrentWidget(Page);
    // Next reads "OK" only on the overview, where btnNextClick accepts the dialog.
    btnNext->setText(Q(Tr(Page == tsOverview ? "&OK" : "&Next >")));
    const bool filtering = Page == tsFiltering;
    // Back works only from the options page; during filtering neither Next nor Cancel can be
    // pressed, and on the overview only OK can.
    btnBack->setEnabled(Page == tsOptions);
    btnNext->setEnabled(!filtering);
    btnCancel->setEnabled(!filtering && Page != tsOverview);
    if (Page == tsIntroduction)
        lblTitle->setText(Q(Tr("Filter similar sentences in translation database")));
    else if (Page == tsOptions)
        lblTitle->setText(Q(Tr("Define the options")));
    else if (Page == tsFiltering)
        lblTitle->setText(Q(Tr("Filtering similar sentences")));
    else
        lblTitle->setText(Q(Tr("Similar translations in translation database succesfully filtered")));
    if (Page == tsOverview)
        btnBack->setEnabled(false);
}

void TSimilarForm::btnNextClick()
{
    // There is no branch for the filtering page, whose Next button is disabled anyway.
    QWidget* page = pcSteps->currentWidget();
    if (page == tsIntroduction) {
        ShowPage(tsOptions);
    } else if (page == tsOptions) {
        ShowPage(tsFiltering);
        if (OnBusy)
            OnBusy(Tr("Filtering translation database..."));
        // On success Filter itself moves to the overview; on an exception OnIdle runs, the wizard
        // returns to the options page and the error goes on to the caller.
        try {
            Filter();
        } catch (...) {
            if (OnIdle)
                OnIdle();
            ShowPage(tsOptions);
            throw;
        }
        // Filter calls its own OnBusy and OnIdle inside this pair, so the two notices nest.
        if (OnIdle)
            OnIdle();
    } else if (page == tsOverview) {
        accept();
    }
}

// Back from the overview skips the filtering page and goes to the options.
void TSimilarForm::btnBackClick()
{
    QWidget* page = pcSteps->currentWidget();
    if (page == tsOptions)
        ShowPage(tsIntroduction);
    else if (page == tsOverview)
        ShowPage(tsOptions);
}

void TSimilarForm::btnAddClick()
{
    // Empty text and a suffix already listed are ignored, and the edit is cleared in every case;
    // for example ":" is not added twice.
    const QString text = edtAddSuffix->text();
    if (!text.isEmpty() && lbSuffixes->findItems(text, Qt::MatchExactly).isEmpty())
        lbSuffixes->addItem(text);
    edtAddSuffix->clear();
}

void TSimilarForm::btnRemoveClick()
{
    // Deleting a list item also removes it from the list.
    for (QListWidgetItem* item : lbSuffixes->selectedItems())
        delete item;
}

bool TSimilarForm::eventFilter(QObject* Watched, QEvent* Event)
{
    // The suffix is added on the key release, while the press is swallowed below so the dialog
    // never sees that Enter.
    if (Watched == edtAddSuffix && Event->type() == QEvent::KeyRelease) {
        auto* key = static_cast<QKeyEvent*>(Event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            btnAddClick();
    }
    if (Watched == edtAddSuffix && Event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(Event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            return true;  // not the dialog's default button
    }
    return QDialog::eventFilter(Watched, Event);
}

void TSimilarForm::Filter()
{
    if (OnBusy)
        OnBusy(Tr("Filtering similar sentences..."));
    // The options are taken from the widgets at the start of each run, with the suffixes in list
    // order.
    TSimilarOptions options;
    options.IgnoreAmpersands = chkIgnoreAmpersand->isChecked();
    options.Confirm = chkConfirm->isChecked();
    options.Suffixes.clear();
    for (int i = 0; i < lbSuffixes->count(); ++i)
        options.Suffixes.push_back(S(lbSuffixes->item(i)->text()));
    // Ask shows message 100106 with the old and new text and status and returns the user's answer
    // to FilterSimilar.
    options.Ask = [](const std::string& Text, const std::string& Status, const std::string& NewText,
                     const std::string& NewStatus) {
        return GMessages->ShowMessage(100106, "TFilterForm.Filter", {Text, Status, NewText, NewStatus});
    };
    // The maximum is set on every call, so Total may change between calls; for example Done 30 of
    // Total 120 shows a quarter-full bar.
    options.Progress = [this](int32_t Done, int32_t Total) {
        pbFiltering->setMaximum(Total);
        pbFiltering->setValue(Done);
    };
    try {
        FilterSimilar(*FModel, options);
    } catch (...) {
        if (OnIdle)
            OnIdle();
        throw;
    }
    if (OnIdle)
        OnIdle();
    // The bar goes back to its minimum only after the overview is shown, so the next run starts
    // empty.
    ShowPage(tsOverview);
    pbFiltering->setValue(pbFiltering->minimum());
}
