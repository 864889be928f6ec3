/*
 * Drives a TImportExportReportWizard from a Qt dialog with three stacked pages: the action and
 * file, the reports found, and the report group. Each control forwards its change to the wizard
 * and then calls UpdateView, which redraws the page, file name, name state and button states from
 * the wizard alone. The two tables never copy rows: TRowsModel asks the wizard through callbacks
 * and must be reset whenever the wizard's rows change. Typing a new name restarts a single-shot
 * timer, so the name is tested only after typing pauses.
 */
#include "frm_ImportExportReport.h"

#include "ImportExportReportWizard.h"
#include "KvMessages.h"
#include "KvSettings.h"
#include "ReportDefinitionFile.h"
#include "SlotGuard.h"
#include "StringList.h"
#include "TextCodec.h"
#include "kelQtComponent.h"
#include "kelTranslator.h"

#include <QAbstractTableModel>
#include <QCheckBox>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Texts of the system (8-bit, UTF-8 or Windows-1252) for Qt, and back.
QString ToQt(const std::string& Text) { return QString::fromStdString(rtl::BytesToUtf8(Text)); }
std::string FromQt(const QString& Text) { return Text.toStdString(); }

// A read-only table over rows the wizard holds: it never copies them; Reset
// tells the view that they changed.
class TRowsModel : public QAbstractTableModel {
public:
    // Both callbacks run on every view request, so they read the wizard's current rows. A row
    // count that shrinks without Reset lets the view ask Cell for rows that no longer exist.
    TRowsModel(QStringList Headers, std::function<int()> RowCount, std::function<std::string(int, int)> Cell,
               QObject* Parent)
        : QAbstractTableModel(Parent), FHeaders(std::move(Headers)), FRowCount(std::move(RowCount)),
          FCell(std::move(Cell))
    {
    }
    // A flat table: only the invisible root has rows or columns.
    int rowCount(const QModelIndex& Parent = {}) const override { return Parent.isValid() ? 0 : FRowCount(); }
    int columnCount(const QModelIndex& Parent = {}) const override
    {
        return Parent.isValid() ? 0 : static_cast<int>(FHeaders.size());
    }
    // Only display text is answered, and every cell goes through ToQt so system-encoded text shows
    // correctly.
    QVariant data(const QModelIndex& Index, int Role) const override
    {
        if (Role != Qt::DisplayRole || !Index.isValid())
            return {};
        return ToQt(FCell(Index.row(), Index.column()));
    }
    // Horizontal headers come from FHeaders; a section past its end, or any vertical header,
    // answers an empty variant.
    QVariant headerData(int Section, Qt::Orientation Orientation, int Role) const override
    {
        if (Role != Qt::DisplayRole || Orientation != Qt::Horizontal || Section >= FHeaders.size())
            return {};
        return FHeaders[Section];
    }
    // Nothing changes between begin and end: the pair only makes attached views drop their cached
    // rows and selection and ask the callbacks again.
    void Reset()
    {
        beginResetModel();
        endResetModel();
    }

private:
    QStringList FHeaders;
    std::function<int()> FRowCount;
    std::function<std::string(int, int)> FCell;
};

QString Tr(const char* Text) { return ToQt(TranslateText(Text)); }

// Returns the same widget so it can be created and named in one expression.
template <class T>
T* Named(T* Widget, const char* Name)
{
    Widget->setObjectName(QString::fromLatin1(Name));
    return Widget;
}

// Read-only tables that select one whole row at a time, show no row numbers and let the last
// column fill the width.
QTableView* NewTable(QWidget* Parent, const char* Name, QAbstractItemModel* Model)
{
    auto* table = Named(new QTableView(Parent), Name);
    table->setModel(Model);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->horizontalHeader()->setStretchLastSection(true);
    table->verticalHeader()->hide();
    return table;
}

// Pixel width at which the report name is elided; the label itself is 10 pixels wider.
constexpr int ReportNameWidth = 185;
constexpr int NameTestDelay = 500;  // ms after the last key

}  // namespace

TfrmImportExportReport::TfrmImportExportReport(QWidget* Parent)
    : QDialog(Parent), FWizard(std::make_unique<TImportExportReportWizard>())
{
    setObjectName(QStringLiteral("frmImportExportReport"));
    setWindowTitle(QStringLiteral("Importeer / exporteer rapporten"));
    // Page indexes follow the wizard's page numbers: 0 file, 1 reports, 2 group. UpdateView
    // selects pages by wizard.Page() and treats 1 as the reports page.
    FPages = Named(new QStackedWidget(this), "pgcWizard");  // pages without tabs
    FPages->addWidget(MakeFilePage());
    FPages->addWidget(MakeReportsPage());
    FPages->addWidget(MakeGroupPage());
    FMessages = Named(new QPlainTextEdit(this), "memMessages");
    FMessages->setReadOnly(true);
    FMessages->setMaximumHeight(120);

    FBack = Named(new QPushButton(QStringLiteral("&<"), this), "btnBack");
    FNext = Named(new QPushButton(QStringLiteral("&>"), this), "btnNext");
    FFinish = Named(new QPushButton(QStringLiteral("&Voltooien"), this), "btnFinish");
    FClose = Named(new QPushButton(QStringLiteral("&Afsluiten"), this), "btnClose");
    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    for (QPushButton* button : {FBack, FNext, FFinish, FClose})
        buttons->addWidget(button);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FPages, 1);
    layout->addWidget(FMessages);
    layout->addLayout(buttons);

    // Single-shot and restarted on each key in the new name, so TestNewName runs once,
    // NameTestDelay ms after the last key.
    FNameTimer = Named(new QTimer(this), "tmrNewName");
    FNameTimer->setSingleShot(true);
    FNameTimer->setInterval(NameTestDelay);
    gui::GuardedConnect(FNameTimer, &QTimer::timeout, this, [this] { TestNewName(); });
    gui::GuardedConnect(FBack, &QPushButton::clicked, this, [this] {
        FWizard->Back();
        UpdateView();
    });
    gui::GuardedConnect(FNext, &QPushButton::clicked, this, [this] {
        FWizard->Next();
        UpdateView();
    });
    gui::GuardedConnect(FFinish, &QPushButton::clicked, this, [this] {
        // The messages are shown before the exception is passed on, so lines the wizard wrote
        // before the failure still appear.
        try {
            FWizard->Finish();
        } catch (...) {
            ShowMessages();
            throw;
        }
        ShowMessages();
        UpdateView();
    });
    gui::GuardedConnect(FClose, &QPushButton::clicked, this, [this] { close(); });

    // Translation runs after every widget exists. The report caption is read only afterwards, so
    // UpdateView restores the translated text.
    if (IkelTranslator* translator = DefaultTranslator())
        translator->Translate(QtComponent(this));
    FReportCaption = FReportLabel->text();
    resize(600, 480);
    // Brings the buttons, panel and labels in line with the wizard's initial state.
    UpdateView();
}

// FWizard is destroyed with the members, before QDialog's destructor deletes the child widgets.
// Deleting the pages here removes the tables while the wizard still exists.
TfrmImportExportReport::~TfrmImportExportReport()
{
    // The pages' tables ask the wizard for their rows until they are gone.
    delete FPages;
}

// The leading :: calls the free function and not this static member, which would recurse.
void TfrmImportExportReport::ImportReportDefinition(const std::string& FileName, rtl::TStrings* Messages,
                                                    int32_t ReportOrder, bool Overwrite, const std::string& NewName)
{
    ::ImportReportDefinition(FileName, Messages, ReportOrder, Overwrite, NewName);
}

QWidget* TfrmImportExportReport::MakeFilePage()
{
    // Created without a parent; addWidget on the stacked widget takes ownership.
    auto* page = Named(new QWidget(), "tbsFile");
    auto* actions = Named(new QGroupBox(QStringLiteral("Actie"), page), "rgAction");
    FExport = Named(new QRadioButton(QStringLiteral("Exporteer rapport(en)"), actions), "actExport");
    FImport = Named(new QRadioButton(QStringLiteral("Importeer rapport(en)"), actions), "actImport");
    FExport->setChecked(true);
    auto* actionLayout = new QVBoxLayout(actions);
    actionLayout->addWidget(FExport);
    actionLayout->addWidget(FImport);

    auto* fileLabel = Named(new QLabel(QStringLiteral("Bestandsnaam"), page), "lblFileName");
    FFileName = Named(new QLineEdit(page), "edtFileName");
    fileLabel->setBuddy(FFileName);
    auto* browse = Named(new QPushButton(QStringLiteral("..."), page), "btnBrowse");
    browse->setFixedWidth(32);
    auto* fileRow = new QHBoxLayout();
    fileRow->addWidget(FFileName, 1);
    fileRow->addWidget(browse);

    FImportPanel = Named(new QWidget(page), "pnlImport");
    FReportLabel = Named(new QLabel(QStringLiteral("Rapport"), FImportPanel), "lblReport");
    FReportName = Named(new QLabel(FImportPanel), "lblReportName");
    FReportName->setFixedWidth(ReportNameWidth + 10);
    FExists = Named(new QLabel(FImportPanel), "lblExists");
    auto* newNameLabel = Named(new QLabel(QStringLiteral("Nieuwe naam"), FImportPanel), "lblNewName");
    FNewName = Named(new QLineEdit(FImportPanel), "edtNewName");
    newNameLabel->setBuddy(FNewName);
    FOverwrite = Named(new QCheckBox(QStringLiteral("Overschrijf het bestaande rapport"), FImportPanel), "chkOverwrite");
    auto* nameRow = new QHBoxLayout();
    nameRow->addWidget(FReportLabel);
    nameRow->addWidget(FReportName);
    nameRow->addWidget(FExists, 1);
    auto* newNameRow = new QHBoxLayout();
    newNameRow->addWidget(newNameLabel);
    newNameRow->addWidget(FNewName, 1);
    auto* importLayout = new QVBoxLayout(FImportPanel);
    importLayout->setContentsMargins(0, 0, 0, 0);
    importLayout->addLayout(nameRow);
    importLayout->addLayout(newNameRow);
    importLayout->addWidget(FOverwrite);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(actions);
    layout->addWidget(fileLabel);
    layout->addLayout(fileRow);
    layout->addWidget(FImportPanel);
    layout->addStretch();

    // Only FImport is connected: toggled fires on both checking and unchecking, so one handler
    // covers both radio buttons.
    gui::GuardedConnect(FImport, &QRadioButton::toggled, this, [this](bool Import) {
        FWizard->SetAction(Import ? TImportExportReportWizard::TAction::Import
                                  : TImportExportReportWizard::TAction::Export);
        UpdateView();
    });
    // textEdited fires only for the user's edits, so UpdateView's setText does not loop back here.
    gui::GuardedConnect(FFileName, &QLineEdit::textEdited, this, [this](const QString& Text) {
        SetFileName(FromQt(Text));
    });
    gui::GuardedConnect(browse, &QPushButton::clicked, this, [this] {
        // A set FileQuery replaces Qt's dialogs. An empty answer, as from a cancelled dialog,
        // keeps the current file name.
        const bool save = FWizard->Action() == TImportExportReportWizard::TAction::Export;
        const std::string chosen = FileQuery ? FileQuery(save, FWizard->FileName())
                                             : FromQt(save ? QFileDialog::getSaveFileName(this)
                                                           : QFileDialog::getOpenFileName(this));
        if (!chosen.empty())
            SetFileName(chosen);
    });
    gui::GuardedConnect(FNewName, &QLineEdit::textEdited, this, [this](const QString& Text) {
        // The name is stored at once but tested only when the timer fires; start restarts a
        // running timer.
        FWizard->SetNewName(FromQt(Text));
        FNameTimer->start();
    });
    gui::GuardedConnect(FOverwrite, &QCheckBox::toggled, this, [this](bool On) { FWizard->SetOverwrite(On); });
    return page;
}

QWidget* TfrmImportExportReport::MakeReportsPage()
{
    auto* page = Named(new QWidget(), "tbsReports");
    // Columns are the description, the kind as a number, and the document class of each row in
    // Reports().
    auto* model = new TRowsModel(
        {QStringLiteral("Rapport"), QStringLiteral("Soort"), QStringLiteral("Klasse")},
        [this] { return static_cast<int>(FWizard->Reports().size()); },
        [this](int Row, int Column) {
            const TImportExportReportWizard::TReportRow& row = FWizard->Reports()[static_cast<size_t>(Row)];
            return Column == 0 ? row.Description : Column == 1 ? std::to_string(row.Kind) : row.DocumentClass;
        },
        page);
    FReports = NewTable(page, "grdReports", model);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(FReports);
    gui::GuardedConnect(FReports->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                        [this](const QModelIndex& Current) {
                            // UpdateView's selectRow also emits this signal. When the row is
                            // already current nothing is done, so the group table is not reset
                            // again.
                            if (Current.row() == FWizard->CurrentReport())
                                return;
                            FWizard->SetCurrentReport(Current.row());
                            // The group rows are reread because the current report changed.
                            static_cast<TRowsModel*>(FGroups->model())->Reset();
                            UpdateView();
                        });
    return page;
}

QWidget* TfrmImportExportReport::MakeGroupPage()
{
    auto* page = Named(new QWidget(), "tbsGroup");
    // Columns are the group value and its description from ReportGroups().
    auto* model = new TRowsModel(
        {QStringLiteral("Waarde"), QStringLiteral("Omschrijving")},
        [this] { return static_cast<int>(FWizard->ReportGroups().size()); },
        [this](int Row, int Column) {
            const TImportExportReportWizard::TReportGroup& group = FWizard->ReportGroups()[static_cast<size_t>(Row)];
            return Column == 0 ? group.Value : group.Description;
        },
        page);
    FGroups = NewTable(page, "grdReportGroup", model);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(FGroups);
    return page;
}

void TfrmImportExportReport::SetFileName(const std::string& Value)
{
    // Same path as typing: the wizard takes the name, then the view shows the wizard's form of it.
    FWizard->SetFileName(Value);
    UpdateView();
}

void TfrmImportExportReport::TestNewName()
{
    // Stopped first, so a call from outside the timer does not leave a pending test that runs
    // again later.
    FNameTimer->stop();
    FWizard->TestName();
    UpdateView();
}

void TfrmImportExportReport::ShowMessages()
{
    // Replaces the whole text with every message the wizard holds, so repeated calls do not
    // duplicate lines.
    QStringList lines;
    const rtl::TStringList& messages = *FWizard->Messages();
    for (int32_t i = 0; i < messages.Count(); ++i)
        lines << ToQt(messages.Strings(i));
    FMessages->setPlainText(lines.join(QLatin1Char('\n')));
}

void TfrmImportExportReport::UpdateView()
{
    const TImportExportReportWizard& wizard = *FWizard;
    const bool import = wizard.Action() == TImportExportReportWizard::TAction::Import;
    // Tables are reset only when the page changes: the group table on every change, the reports
    // table when page 1 is entered.
    if (FPages->currentIndex() != wizard.Page()) {
        FPages->setCurrentIndex(wizard.Page());
        if (wizard.Page() == 1) {
            static_cast<TRowsModel*>(FReports->model())->Reset();
            // The reset clears the selection, so the wizard's current report is selected again; a
            // negative index means none.
            if (wizard.CurrentReport() >= 0)
                FReports->selectRow(wizard.CurrentReport());
        }
        static_cast<TRowsModel*>(FGroups->model())->Reset();
    }
    const QString file = ToQt(wizard.FileName());
    // Compared first, so an unchanged name does not reset the cursor in the edit while the user
    // types.
    if (FFileName->text() != file)
        FFileName->setText(file);  // the quotes removed
    FImportPanel->setVisible(import);

    const QFontMetrics metrics(FReportName->font());
    // Elided on the right at ReportNameWidth pixels, measured in the label's own font.
    FReportName->setText(metrics.elidedText(ToQt(wizard.FileReportName()), Qt::ElideRight, ReportNameWidth));
    // The defaults are the translated caption and empty styles and texts, so leaving the
    // Unreadable or Exists state restores the labels.
    QString reportText = FReportCaption, reportStyle, existsStyle, existsText;
    switch (wizard.NameState()) {
    case TImportExportReportWizard::TNameState::None: break;
    case TImportExportReportWizard::TNameState::Exists:
        existsText = Tr("bestaat in de administratie");
        existsStyle = QStringLiteral("color: red");
        break;
    case TImportExportReportWizard::TNameState::DoesNotExist:
        existsText = Tr("bestaat niet in de administratie");
        existsStyle = QStringLiteral("color: black");
        break;
    // The caption itself carries the error, and the exists text stays empty.
    case TImportExportReportWizard::TNameState::Unreadable:
        reportText = QStringLiteral("Error geting report name(Corrupted Report)");
        reportStyle = QStringLiteral("color: red");
        break;
    }
    FReportLabel->setText(reportText);
    FReportLabel->setStyleSheet(reportStyle);
    // What is wrong with an unreadable file: the stream and the fault.
    FReportLabel->setToolTip(ToQt(wizard.UnreadableReason()));
    FExists->setStyleSheet(existsStyle);
    FExists->setText(existsText);

    // Navigation follows the wizard's own rules for each page.
    FBack->setEnabled(wizard.CanBack());
    FNext->setEnabled(wizard.CanNext());
    FFinish->setEnabled(wizard.CanFinish());
}
