/*
 * Sends each error notice to the installed handler when there is one; the handler gets no title
 * and is not guarded. Otherwise a critical message box shows it. g_showing drops notices raised
 * while that box's own event loop runs and is cleared once the box closes.
 */
#include "toolkit/ErrorNotice.h"

#include <QGuiApplication>
#include <QMessageBox>

namespace toolkit {
namespace {

ErrorNoticeHandler g_handler;
bool g_showing = false;

} // namespace

void ShowErrorNotice(QWidget* parent, const QString& text)
{
    ShowErrorNotice(parent, QGuiApplication::applicationDisplayName(), text);
}

void ShowErrorNotice(QWidget* parent, const QString& title, const QString& text)
{
    if (g_handler) {
        g_handler(parent, text);
        return;
    }
    if (g_showing)
        return;
    g_showing = true;
    QMessageBox::critical(parent, title, text);
    g_showing = false;
}

ErrorNoticeHandler SetErrorNoticeHandler(ErrorNoticeHandler handler)
{
    return std::exchange(g_handler, std::move(handler));
}

} // namespace toolkit
