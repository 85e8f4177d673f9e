/*
 * Builds and restyles the touch dialogs' effect labels and windows with fixed colours so that
 * every dialog shares one look. Message colours are switched in one place, so a caller can flip
 * them when the background is pure white.
 */
#include "dialogs/DialogStyle.h"

#include "toolkit/EffectLabel.h"
#include "toolkit/Form.h"

#include <QPalette>

namespace dialogs {

toolkit::TsLabelFX* MakeOptionLabel(QWidget* parent)
{
    auto* label = new toolkit::TsLabelFX(parent);
    label->SetTextColor(Qt::black);
    label->SetShadowColor(QColor(192, 192, 192));
    // Unhighlighted rows lie on the dialog's own colour, black by default:
    // the silver halo keeps their black letters readable there.
    label->SetGlowRadius(2);
    // The one-pixel offset plus a two-pixel glow makes the silver halo around each letter.
    label->SetShadowOffset(1);
    label->SetHandCursor(true);
    return label;
}

toolkit::TsLabelFX* MakeTitleLabel(QWidget* parent)
{
    auto* label = new toolkit::TsLabelFX(parent);
    label->SetTextColor(QColor(219, 219, 219));
    label->SetShadowColor(QColor(0, 0, 0, 160));
    return label;
}

toolkit::TsLabelFX* MakeMessageLabel(QWidget* parent)
{
    auto* label = new toolkit::TsLabelFX(parent);
    SetMessageColors(*label, false);
    return label;
}

void SetMessageColors(toolkit::TsLabelFX& label, bool black)
{
    // Black text takes a silver shadow; white text takes a black shadow at alpha 160.
    label.SetTextColor(black ? Qt::black : Qt::white);
    label.SetShadowColor(black ? QColor(192, 192, 192) : QColor(0, 0, 0, 160));
}

void SetDialogFont(toolkit::TsLabelFX& label, const QString& face, int points)
{
    label.SetFontFace(face);
    label.SetPointSize(points);
}

void SetFormColor(QWidget& widget, const QColor& color)
{
    QPalette pal = widget.palette();
    pal.setColor(QPalette::Window, color);
    widget.setPalette(pal);
    // Without auto-fill, the palette's window colour is not painted behind the widget.
    widget.setAutoFillBackground(true);
}

// 255 and above are clamped to 255; lower values keep only their low 8 bits, so -1 becomes 255.
void ApplyAlpha(toolkit::Form& form, int alpha) { form.SetAlphaBlend(alpha >= 255 ? 255 : alpha & 0xFF); }

} // namespace dialogs
