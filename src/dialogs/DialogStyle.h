#pragma once
#include <QColor>
#include <QString>

namespace toolkit {
class Form;
class TsLabelFX;
} // namespace toolkit
class QWidget;

// The look the touch dialogs share.
namespace dialogs {

// An option or answer: bold black text with a silver shadow, hand cursor.
toolkit::TsLabelFX* MakeOptionLabel(QWidget* parent);
// A title: bold light grey text.
toolkit::TsLabelFX* MakeTitleLabel(QWidget* parent);
// Text on the dialog's background: white, or black on pure white.
toolkit::TsLabelFX* MakeMessageLabel(QWidget* parent);
void SetMessageColors(toolkit::TsLabelFX& label, bool black);

// Face and point size as the settings store them.
void SetDialogFont(toolkit::TsLabelFX& label, const QString& face, int points);

// The window's background colour.
void SetFormColor(QWidget& widget, const QColor& color);

// 255 or more shows the window opaque; lower values blend it with that alpha.
void ApplyAlpha(toolkit::Form& form, int alpha);

} // namespace dialogs
