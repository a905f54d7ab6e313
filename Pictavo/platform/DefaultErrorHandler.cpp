/*
 * Turns an escaping exception into an error message box over the active window, for single actions
 * and for every event the application delivers.
 */
#include "DefaultErrorHandler.h"

#include "AppError.h"
#include "Prompts.h"

#include <QApplication>

void ShowCurrentError()
{
    QString text;
    try {
        // Rethrows the exception being handled, so this must be called inside a catch block; with
        // none active, std::terminate is called.
        throw;
    } catch (const AppError &error) {
        text = error.message();
    } catch (const std::exception &error) {
        text = QString::fromLocal8Bit(error.what());
    } catch (...) {
        text = QStringLiteral("An unexpected error occurred.");
    }
    ShowMessage(QApplication::activeWindow(), text, PromptIcon::Error);
}

bool RunGuarded(const std::function<void()> &action)
{
    try {
        action();
        return true;
    } catch (...) {
        ShowCurrentError();
        return false;
    }
}

bool TApplication::notify(QObject *receiver, QEvent *event)
{
    bool handled = false;
    // An exception from any event handler is shown here and the event counts as unhandled.
    RunGuarded([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}
