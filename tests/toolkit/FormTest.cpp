/*
 * Exercises the modal loop, key routing and opacity of toolkit::Form, and how toolkit::TsLabelFX
 * sizes and paints itself. RecordingForm logs every key FormKeyDown receives and consumes Escape
 * by zeroing it and closing. KeyCountingEdit counts only the keys that actually reach a child
 * edit.
 */
#include "platform/VirtualKeys.h"
#include "toolkit/EffectLabel.h"
#include "toolkit/Form.h"

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// A form that records what reaches its handlers and consumes Escape only.
class RecordingForm : public toolkit::Form {
public:
    void FormActivate() override { ++activations; }
    // key is passed by reference, and setting it to 0 marks it handled; the child-key test shows a
    // zeroed key never reaches the focused child.
    void FormKeyDown(int& key, Qt::KeyboardModifiers) override
    {
        keys.push_back(key);
        if (key == vk::Escape) {
            key = 0;
            Close();
        }
    }
    int activations = 0;
    std::vector<int> keys;
};

class KeyCountingEdit : public QLineEdit {
public:
    using QLineEdit::QLineEdit;
    int presses = 0;

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        ++presses;
        QLineEdit::keyPressEvent(e);
    }
};

// A timer presses Escape 50 ms after the loop starts. ShowModal must block until Close and then
// return with the form hidden, no longer modal and activated at least once. The timer is tied to
// form, so it does not fire if the form is destroyed first.
TEST(Form, ShowModalRunsActivationAndReturnsOnClose)
{
    RecordingForm form;
    form.resize(200, 100);
    QTimer::singleShot(50, &form, [&] { form.PressKey(vk::Escape); });
    form.ShowModal();
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(form.IsShowingModal());
    EXPECT_GE(form.activations, 1);
    EXPECT_EQ(form.keys, std::vector<int>{ vk::Escape });
}

// Keys sent to a focused child go through FormKeyDown first, exactly once. An unconsumed letter
// then reaches the edit, but Escape does not. Keys are logged as Qt key codes, so Key_A appears as
// 'A'.
TEST(Form, SeesChildKeysFirstOnceAndConsumesThem)
{
    RecordingForm form;
    auto* edit = new KeyCountingEdit(&form);
    form.show();
    edit->setFocus();
    QApplication::setActiveWindow(&form);

    QKeyEvent letter(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QApplication::sendEvent(edit, &letter);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(edit, &escape);

    // The letter reached the form once and then the edit; Escape was eaten.
    EXPECT_EQ(form.keys, (std::vector<int>{ 'A', vk::Escape }));
    EXPECT_EQ(edit->presses, 1);
    EXPECT_EQ(edit->text(), QStringLiteral("a"));
}

// SetAlphaBlend maps 0..255 onto windowOpacity as value/255, so 200 gives about 0.784 and 255
// gives exactly 1.0, fully opaque.
TEST(Form, AlphaBlendOffAt255)
{
    toolkit::Form form;
    form.SetAlphaBlend(200);
    EXPECT_EQ(form.AlphaValue(), 200);
    EXPECT_NEAR(form.windowOpacity(), 200 / 255.0, 0.01);
    form.SetAlphaBlend(255);
    EXPECT_DOUBLE_EQ(form.windowOpacity(), 1.0);
}

// While auto size is on, changing the caption or pixel size resizes the label to TextExtent. After
// SetAutoSize(false), a size set by hand survives a caption change.
TEST(EffectLabel, SizesItselfToItsText)
{
    toolkit::TsLabelFX label;
    label.SetPixelSize(30);
    label.SetCaption(QStringLiteral("ab"));
    const QSize two = label.size();
    label.SetCaption(QString::fromUtf8("음악 음악 음악"));
    EXPECT_GT(label.width(), two.width());
    EXPECT_EQ(label.size(), label.TextExtent());
    label.SetPixelSize(60);
    EXPECT_GT(label.height(), two.height());
    label.SetAutoSize(false);
    label.resize(500, 80);
    label.SetCaption(QStringLiteral("x"));
    EXPECT_EQ(label.size(), QSize(500, 80));
}

// "\r", "\r\n" and "\n" each split the caption into two lines. The width is the wider of the two
// single-line labels, and the height is the first line's height plus one line spacing.
TEST(EffectLabel, ACarriageReturnStartsANewLine)
{
    toolkit::TsLabelFX label;
    label.SetPixelSize(30);
    const QFontMetrics fm(label.font());
    const QString folder = QString::fromUtf8("/home/나리온/음악/가요 모음/");
    for (const char* br : { "\r", "\r\n", "\n" }) {
        SCOPED_TRACE(br);
        label.SetCaption(QString::fromUtf8("음악 폴더를 바꿨습니다.") + QLatin1String(br) + folder);
        toolkit::TsLabelFX first, second;
        first.SetPixelSize(30);
        second.SetPixelSize(30);
        first.SetCaption(QString::fromUtf8("음악 폴더를 바꿨습니다."));
        second.SetCaption(folder);
        EXPECT_EQ(label.width(), std::max(first.width(), second.width()));
        EXPECT_EQ(label.height(), first.height() + fm.lineSpacing());
        // Both lines are painted, the second below the first.
        QImage img(label.size(), QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        label.render(&img);
        // True when any pixel in rows top to bottom-1 has nonzero alpha. The image starts fully
        // transparent, so only painted text counts. The second band starts a quarter of the font
        // height below the second line's top, so ink from the first line cannot satisfy it.
        const auto inked = [&](int top, int bottom) {
            for (int y = top; y < bottom; ++y)
                for (int x = 0; x < img.width(); ++x)
                    if (qAlpha(img.pixel(x, y)) > 0)
                        return true;
            return false;
        };
        EXPECT_TRUE(inked(0, fm.height()));
        EXPECT_TRUE(inked(fm.lineSpacing() + fm.height() / 4, label.height()));
    }
}

} // namespace
