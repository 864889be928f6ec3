// The about box and the splash screen: the program's identity from its
// version strings and the build code of the program file.
#pragma once

#include "EdVersion.h"

#include <QDialog>
#include <QWidget>

class QLabel;
class QPushButton;

class TAboutForm : public QDialog {
    Q_OBJECT
public:
    // ProgramFile gives the build code (its last modification).
    TAboutForm(const TVersionInfo& Version, const std::string& ProgramFile, QWidget* Parent = nullptr);

    QLabel* lblNameVer;
    QLabel* lblComments;
    QLabel* lblBuild;
    QPushButton* btnOK;
};

class TSplashForm : public QWidget {
    Q_OBJECT
public:
    // Shows itself at once, painted.
    TSplashForm(const TVersionInfo& Version, const std::string& ProgramFile, QWidget* Parent = nullptr);

    QLabel* lblBuild;
};
