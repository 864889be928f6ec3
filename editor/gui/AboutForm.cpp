/*
 * Builds the about dialog and the splash screen from the version data and the program file's build
 * code. Both use the same logo and a fixed-pitch build label. Each label gets an object name so it
 * can be looked up by that name.
 */
#include "AboutForm.h"

#include "EdQt.h"
#include "SlotGuard.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

namespace {

QLabel* Logo(QWidget* Parent)
{
    auto* logo = new QLabel(Parent);
    logo->setObjectName("imgLogo");
    // A standard style icon, drawn at 48×48, serves as the logo.
    logo->setPixmap(QApplication::style()->standardIcon(QStyle::SP_FileDialogDetailedView).pixmap(48, 48));
    return logo;
}

QLabel* NamedLabel(QWidget* Parent, const char* Name, const QString& Text)
{
    auto* label = new QLabel(Text, Parent);
    label->setObjectName(Name);
    return label;
}

}  // namespace

TAboutForm::TAboutForm(const TVersionInfo& Version, const std::string& ProgramFile, QWidget* Parent)
    : QDialog(Parent),
      lblNameVer(NamedLabel(this, "lblNameVer", "Verbatix")),
      lblComments(NamedLabel(this, "lblComments", "")),
      lblBuild(NamedLabel(this, "lblBuild", "")),
      btnOK(new QPushButton("&OK", this))
{
    setObjectName("AboutForm");
    setWindowTitle("About");
    QFont bold = lblNameVer->font();
    bold.setBold(true);
    lblNameVer->setFont(bold);
    lblComments->setWordWrap(true);
    lblBuild->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    btnOK->setObjectName("btnOK");
    btnOK->setDefault(true);
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Logo(this));
    for (QWidget* widget : {static_cast<QWidget*>(lblNameVer), static_cast<QWidget*>(lblComments),
                            static_cast<QWidget*>(lblBuild), static_cast<QWidget*>(line)})
        layout->addWidget(widget);
    layout->addWidget(btnOK, 0, Qt::AlignRight);
    // Wide enough for its caption beside the window buttons, and for the
    // comment on few lines.
    setMinimumWidth(fontMetrics().averageCharWidth() * 55);
    gui::GuardedConnect(btnOK, &QPushButton::clicked, this, [this] { accept(); });

    // An empty text keeps the label's built-in default; the name label starts with the program
    // name, the others start empty.
    TAboutTexts texts = AboutTexts(Version, FileBuildCode(ProgramFile));
    if (!texts.NameVer.empty())
        lblNameVer->setText(Q(texts.NameVer));
    if (!texts.Comments.empty())
        lblComments->setText(Q(texts.Comments));
    if (!texts.Build.empty())
        lblBuild->setText(Q(texts.Build));
}

TSplashForm::TSplashForm(const TVersionInfo& Version, const std::string& ProgramFile, QWidget* Parent)
    : QWidget(Parent, Qt::SplashScreen | Qt::FramelessWindowHint), lblBuild(NamedLabel(this, "lblBuild", ""))
{
    setObjectName("SplashForm");
    // Without auto-filled background, the white palette colour would not be painted behind the
    // frameless window.
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    lblBuild->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Logo(this), 0, Qt::AlignCenter);
    layout->addWidget(lblBuild, 0, Qt::AlignCenter);
    lblBuild->setText(Q(SplashBuildText(Version, FileBuildCode(ProgramFile))));
    adjustSize();
    // Centres the splash on the primary screen; with no screen it stays where Qt puts it.
    if (QScreen* screen = QApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
    show();
    // Paints the splash before start-up continues, while user input is held back until the normal
    // event loop runs.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
