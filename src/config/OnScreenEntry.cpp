/*
 * Shows an OnScreenKeyboard in a fixed-size dialog and turns remote keys into its moves and
 * presses. Edit builds a fresh keyboard, sizes and centres the window from its row count, runs it
 * modally, and copies the text back only when the keyboard reports acceptance. All geometry is in
 * design pixels passed through Scaled with scale_, so KeyRect and paintEvent agree on where each
 * key is.
 */
#include "config/OnScreenEntry.h"

#include "config/ScreenScale.h"
#include "config/WindowPlacement.h"
#include "platform/VirtualKeys.h"

#include <QPainter>

namespace config {
namespace {

// The design layout, in the same pixels as the settings screen.
constexpr int Width = 720;
constexpr int Margin = 16;
constexpr int TitleHeight = 30;
constexpr int TextHeight = 40;
constexpr int KeyHeight = 40;
constexpr int KeyGap = 6;
constexpr int TextPx = 20;

const QColor Ground(0x1E, 0x29, 0x3B);
const QColor KeyFace(0x33, 0x41, 0x55);
const QColor Highlight(0xF0, 0xC8, 0x1E);

} // namespace

OnScreenEntry::OnScreenEntry(QWidget* parent) : Form(parent)
{
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
}

OnScreenEntry::~OnScreenEntry() = default;

bool OnScreenEntry::Edit(QWidget* over, const QString& title, QString& text, KeySet set, int maxLength, double scale)
{
    keyboard_ = std::make_unique<OnScreenKeyboard>(set, text, maxLength);
    title_ = title;
    scale_ = scale;
    setWindowTitle(title);
    const int rows = static_cast<int>(keyboard_->Rows().size());
    // Digits has five rows, giving a design height of 16 + 30 + 40 + 16 + 5 × 46 + 16 = 348 before
    // scaling; the letter sets have six rows, giving 394.
    const int height = Margin + TitleHeight + TextHeight + Margin + rows * (KeyHeight + KeyGap) + Margin;
    setFixedSize(Scaled(QSize(Width, height), scale));
    const QRect area = over && over->isVisible() ? over->frameGeometry() : MonitorAreaFor(nullptr);
    move(CentredIn(area, size()));
    ShowModal();
    // Escape or Back closes without finishing the keyboard, so Accepted stays false and text is
    // left untouched.
    const bool accepted = keyboard_->Accepted();
    if (accepted)
        text = keyboard_->Text();
    return accepted;
}

void OnScreenEntry::FormKeyDown(int& key, Qt::KeyboardModifiers)
{
    if (!keyboard_)
        return;
    switch (key) {
    case vk::Escape:
    case vk::BrowserBack: Close(); break;
    case vk::Up: keyboard_->Move(-1, 0); break;
    case vk::Down: keyboard_->Move(1, 0); break;
    case vk::Left: keyboard_->Move(0, -1); break;
    case vk::Right: keyboard_->Move(0, 1); break;
    case vk::Return:
        keyboard_->Press();
        if (keyboard_->Finished())
            Close();
        break;
    default: return;
    }
    // Handled keys are zeroed and repainted; unhandled keys returned above with key unchanged.
    key = 0;
    update();
}

QRect OnScreenEntry::TextRect() const
{
    return Scaled(QRect(Margin, Margin + TitleHeight, Width - 2 * Margin, TextHeight), scale_);
}

QRect OnScreenEntry::KeyRect(int row, int column) const
{
    const QStringList& keys = keyboard_->Rows()[std::size_t(row)];
    const int count = static_cast<int>(keys.size());
    const int top = Margin + TitleHeight + TextHeight + Margin + row * (KeyHeight + KeyGap);
    // Every row spans the whole width: fewer keys are wider.
    const int span = Width - 2 * Margin + KeyGap;
    const int left = Margin + column * span / count;
    const int right = Margin + (column + 1) * span / count - KeyGap;
    return Scaled(QRect(left, top, right - left, KeyHeight), scale_);
}

void OnScreenEntry::paintEvent(QPaintEvent*)
{
    if (!keyboard_)
        return;
    QPainter p(this);
    p.fillRect(rect(), Ground);
    QFont f = font();
    f.setPixelSize(Scaled(TextPx, scale_));
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(Scaled(QRect(Margin, Margin, Width - 2 * Margin, TitleHeight), scale_), Qt::AlignLeft | Qt::AlignVCenter,
               title_);

    const QRect textBox = TextRect();
    p.fillRect(textBox, Qt::white);
    p.setPen(Qt::black);
    const QString shown = keyboard_->Text() + QStringLiteral("▏");
    // Eliding on the left keeps the end of the text and the caret visible, which is where typing
    // happens.
    p.drawText(textBox.adjusted(Scaled(8, scale_), 0, -Scaled(8, scale_), 0), Qt::AlignVCenter | Qt::AlignLeft,
               QFontMetrics(f).elidedText(shown, Qt::ElideLeft, textBox.width() - Scaled(16, scale_)));

    const auto& rows = keyboard_->Rows();
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        for (int c = 0; c < static_cast<int>(rows[std::size_t(r)].size()); ++c) {
            const QRect key = KeyRect(r, c);
            const bool current = r == keyboard_->Row() && c == keyboard_->Column();
            const QString& caption = rows[std::size_t(r)][c];
            // Shift and the Hangul switch get a third colour while their mode is on, unless they
            // are highlighted.
            const bool on = (caption == OnScreenKeyboard::Shift && keyboard_->Shifted())
                || (caption == OnScreenKeyboard::Hangul && keyboard_->InHangul());
            p.fillRect(key, current ? Highlight : (on ? QColor(0x4A, 0x6F, 0xA5) : KeyFace));
            p.setPen(current ? Qt::black : Qt::white);
            p.drawText(key, Qt::AlignCenter, caption);
        }
    }
}

} // namespace config
