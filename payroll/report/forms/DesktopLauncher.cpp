#include "DesktopLauncher.h"

#include "SlotGuard.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

void OpenWithDesktop(const std::string& FileName, std::function<void(bool Opened)> Done)
{
    const auto report = [Done](bool Opened) { gui::Guarded([Done, Opened] { Done(Opened); })(); };
    const QString launcher = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (launcher.isEmpty()) {
        // Answered from the event loop, as a launcher's end would be.
        QTimer::singleShot(0, QCoreApplication::instance(), [report] { report(false); });
        return;
    }
    // The process belongs to the application, not to the window that asked:
    // closing the window must not end a launcher that is still opening the file.
    auto* process = new QProcess(QCoreApplication::instance());
    process->setProgram(launcher);
    process->setArguments({QString::fromStdString(FileName)});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    QObject::connect(process, &QProcess::finished, process, [process, report](int Code, QProcess::ExitStatus Status) {
        process->deleteLater();
        report(Status == QProcess::NormalExit && Code == 0);
    });
    QObject::connect(process, &QProcess::errorOccurred, process, [process, report](QProcess::ProcessError Error) {
        // Only a launcher that never started ends here; a crash also ends
        // with finished.
        if (Error != QProcess::FailedToStart)
            return;
        process->deleteLater();
        report(false);
    });
    process->start();
}
