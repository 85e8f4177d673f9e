#pragma once
#include <QString>

#include <functional>

class QWidget;

// The program's general error notice: a message box with the error's text.
// While one is up, further errors are not stacked on top of it.
namespace toolkit {

void ShowErrorNotice(QWidget* parent, const QString& text);
// The same with a title of its own instead of the program's name.
void ShowErrorNotice(QWidget* parent, const QString& title, const QString& text);

using ErrorNoticeHandler = std::function<void(QWidget* parent, const QString& text)>;
// Puts another notice in place (tests record instead of showing a box);
// returns the one it replaces. An empty handler restores the message box.
ErrorNoticeHandler SetErrorNoticeHandler(ErrorNoticeHandler handler);

} // namespace toolkit
