// The update procedure the user sees: check, offer the release, download behind a progress
// dialog, start the installer and end the program so that it can replace it.
#pragma once

#include <QString>

#include <QCoro/QCoroTask>

#include <functional>

class QWidget;

class AppUpdateFlow final
{
public:
    AppUpdateFlow() = delete;

    // Never fails towards its caller: every outcome ends in a dialog or a notice shown from
    // `context`. A manual check always offers a release, even one declined before.
    static QCoro::Task<> check(QWidget *context, bool manual = false);

    // True while a check runs, including its dialogs, the download and the installer start.
    [[nodiscard]] static bool isChecking();

    // How the program ends once the installer runs; by default the application quits.
    using ExitHandler = std::function<void(int exitCode)>;
    static void setExitHandler(ExitHandler handler);

    // The status line of the progress dialog for a progress value (clamped to 0..1).
    [[nodiscard]] static QString progressText(double progress);
};
