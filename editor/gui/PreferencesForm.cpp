/*
 * Builds the preferences dialog around a TPreferences model: a category tree switches between two
 * stacked pages, the General page holds the log-level and language combo boxes, and the other
 * lists the user messages from the model's rows. Edits go into the model, and the Apply button's
 * enabled state is reread from the model after each one. Init loads the model and fills the
 * controls with FUpdating set, so that filling them does not count as an edit; OK and Apply write
 * through Store.
 */
#include "PreferencesForm.h"

#include "EdMessages.h"
#include "EdQt.h"
#include "SlotGuard.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Sets the object name and hands the widget back, so that creating and naming a widget fit in one
// member-initializer expression.
template <class W>
W* Named(W* Widget, const char* Name)
{
    Widget->setObjectName(Name);
    return Widget;
}

}  // namespace

TPreferencesForm::TPreferencesForm(TSettings& Settings, QWidget* Parent)
    : QDialog(Parent),
      tvPreferenceCategories(Named(new QTreeWidget(this), "tvPreferenceCategories")),
      lblTitle(Named(new QLabel(this), "lblTitle")),
      pcPreferenceCategories(Named(new QStackedWidget(this), "pcPreferenceCategories")),
      tsGeneral(Named(new QWidget(pcPreferenceCategories), "tsGeneral")),
      tsUserMessages(Named(new QWidget(pcPreferenceCategories), "tsUserMessages")),
      cbLogLevel(Named(new QComboBox(tsGeneral), "cbLogLevel")),
      cbLanguage(Named(new QComboBox(tsGeneral), "cbLanguage")),
      lvUserMessages(Named(new QListWidget(tsUserMessages), "lvUserMessages")),
      btnOK(Named(new QPushButton("&OK", this), "btnOK")),
      btnApply(Named(new QPushButton("&Apply", this), "btnApply")),
      btnCancel(Named(new QPushButton("&Cancel", this), "btnCancel")),
      FModel(std::make_unique<TPreferences>(Settings))
{
    setObjectName("PreferencesForm");
    setWindowTitle("Preferences");
    tvPreferenceCategories->setHeaderHidden(true);
    for (const char* caption : {"General", "User messages"})
        tvPreferenceCategories->addTopLevelItem(new QTreeWidgetItem(QStringList{caption}));
    QFont bold = lblTitle->font();
    bold.setBold(true);
    lblTitle->setFont(bold);

    auto* general = new QFormLayout(tsGeneral);
    general->addRow(Named(new QLabel("Log level:", tsGeneral), "lblLogLevel"), cbLogLevel);
    general->addRow(Named(new QLabel("Language:", tsGeneral), "lblLanguage"), cbLanguage);
    for (const TLogLevelEntry& entry : LogLevelEntries())
        cbLogLevel->addItem(entry.Caption);
    for (const TLanguageEntry& entry : LanguageEntries())
        cbLanguage->addItem(entry.Caption);

    auto* messages = new QVBoxLayout(tsUserMessages);
    auto* explanation = Named(new QLabel("Select the user messages that must be turned on again. To turn user "
                                         "messages off, use the 'never show again' checkbox on the message dialog.",
                                         tsUserMessages),
                              "lblUserMessages");
    explanation->setWordWrap(true);
    messages->addWidget(explanation);
    messages->addWidget(lvUserMessages);
    pcPreferenceCategories->addWidget(tsGeneral);
    pcPreferenceCategories->addWidget(tsUserMessages);

    int widest = 0;
    QFontMetrics metrics(lvUserMessages->font());
    for (const TPreferences::TRow& row : FModel->Rows()) {
        auto* item = new QListWidgetItem(Q(row.Caption), lvUserMessages);
        // Without Qt::ItemIsUserCheckable, Qt does not flip the check box itself; clicks reach
        // RowClicked, which toggles the row through the model.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        widest = std::max(widest, metrics.horizontalAdvance(item->text()));
    }
    // The rows' column is the widest caption plus 100 pixels; the list shows
    // up to that much and scrolls the longer captions, so that one long
    // message does not make the dialog wider than the screen.
    constexpr int kListWidth = 480;
    // For example, a widest caption of 300 pixels gives a minimum width of 400, while one of 450
    // pixels is held to 480.
    lvUserMessages->setMinimumWidth(std::min(widest + 100, kListWidth));

    auto* right = new QVBoxLayout;
    right->addWidget(lblTitle);
    right->addWidget(pcPreferenceCategories);
    auto* top = new QHBoxLayout;
    top->addWidget(tvPreferenceCategories);
    top->addLayout(right, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* button : {btnOK, btnApply, btnCancel})
        buttons->addWidget(button);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);

    gui::GuardedConnect(tvPreferenceCategories, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        ShowCategory(tvPreferenceCategories->indexOfTopLevelItem(item));
    });
    gui::GuardedConnect(cbLogLevel, &QComboBox::currentIndexChanged, this, [this](int index) {
        // While Init fills the combo box, the index is not written back to the model, but the
        // Apply state is refreshed either way.
        if (!FUpdating)
            FModel->SetLogLevelIndex(index);
        btnApply->setEnabled(FModel->ApplyEnabled());
    });
    gui::GuardedConnect(cbLanguage, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (FUpdating)
            return;
        // After the model takes the new language, ShowRows redraws the message rows and the Apply
        // state from it.
        FModel->ChangeLanguage(index);
        ShowRows();
    });
    gui::GuardedConnect(lvUserMessages, &QListWidget::itemClicked, this,
                        [this](QListWidgetItem* item) { RowClicked(item); });
    gui::GuardedConnect(btnOK, &QPushButton::clicked, this, [this] {
        // Store runs before accept, so OK keeps the changes; Cancel closes without calling Store.
        Store();
        accept();
    });
    gui::GuardedConnect(btnApply, &QPushButton::clicked, this, [this] { Store(); });
    gui::GuardedConnect(btnCancel, &QPushButton::clicked, this, [this] { reject(); });
}

TPreferencesForm::~TPreferencesForm() = default;

void TPreferencesForm::Init()
{
    // The model is loaded first because the controls below are set from its indices and rows.
    FModel->Init();
    FitToPages();
    tvPreferenceCategories->expandAll();
    // ShowCategory(0) is also called directly because setCurrentItem emits no change signal when
    // the first item is already current, as on a second Init.
    tvPreferenceCategories->setCurrentItem(tvPreferenceCategories->topLevelItem(0));
    ShowCategory(0);
    // FUpdating keeps the two combo handlers from treating these loaded indices as user edits: the
    // language handler does nothing, and the log-level handler does not write back to the model.
    FUpdating = true;
    cbLogLevel->setCurrentIndex(FModel->LogLevelIndex());
    cbLanguage->setCurrentIndex(FModel->LanguageIndex());
    FUpdating = false;
    ShowRows();
}

void TPreferencesForm::Store()
{
    FModel->Store();
    btnApply->setEnabled(FModel->ApplyEnabled());
}

// The category tree as wide as its (translated) captions, the dialog as
// large as its pages.
void TPreferencesForm::FitToPages()
{
    const QFontMetrics metrics(tvPreferenceCategories->font());
    int widest = 0;
    for (int i = 0; i < tvPreferenceCategories->topLevelItemCount(); ++i)
        widest = std::max(widest, metrics.horizontalAdvance(tvPreferenceCategories->topLevelItem(i)->text(0)));
    // The margin adds the frame on both sides, the indentation, the focus margin on both sides and
    // two average characters; for example, frame 1, indentation 20, margin 2 and character width 7
    // give 2 + 20 + 4 + 14 = 40 pixels beyond the widest caption.
    const int margins = 2 * tvPreferenceCategories->frameWidth() + tvPreferenceCategories->indentation() +
                        2 * style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + metrics.averageCharWidth() * 2;
    tvPreferenceCategories->setFixedWidth(widest + margins);
    adjustSize();
}

void TPreferencesForm::ShowCategory(int Index)
{
    if (Index < 0)
        return;
    pcPreferenceCategories->setCurrentIndex(Index);
    // The title is translated on each call, so it follows the current language; index 0 shows
    // General and any other index shows the user-messages title.
    lblTitle->setText(Q(Tr(Index == 0 ? "General" : "User messages")));
}

// Shown messages are greyed and fixed; suppressed ones carry a check box
// that a click toggles.
void TPreferencesForm::ShowRows()
{
    const auto& rows = FModel->Rows();
    // The loop stops at the shorter of the list and the model's rows, so neither is indexed past
    // its end.
    for (int i = 0; i < lvUserMessages->count() && i < static_cast<int>(rows.size()); ++i) {
        QListWidgetItem* item = lvUserMessages->item(i);
        item->setCheckState(rows[i].Checked ? Qt::Checked : Qt::Unchecked);
        item->setForeground(rows[i].Fixed ? QColor(Qt::gray) : palette().color(QPalette::Text));
    }
    btnApply->setEnabled(FModel->ApplyEnabled());
}

void TPreferencesForm::RowClicked(QListWidgetItem* Item)
{
    lvUserMessages->setCurrentItem(Item);
    // The list's row number is used as the model's row index, which holds because the items were
    // created in the order of Rows().
    FModel->ToggleRow(static_cast<size_t>(lvUserMessages->row(Item)));
    // Every row and the Apply state are redrawn from the model, instead of flipping this item
    // alone.
    ShowRows();
}
