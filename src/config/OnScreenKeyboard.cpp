/*
 * Holds the key grid, the highlight and the text being entered, without any drawing. Layout
 * rebuilds rows_ from set_, hangul_ and shifted_, so each mode change calls it and then re-selects
 * a key. Press decides by caption whether a key is a function or is typed. Type hands Hangul
 * letters to TypeHangulLetter while composing_ says whether the last character may still take
 * them.
 */
#include "config/OnScreenKeyboard.h"

#include "config/HangulInput.h"

namespace config {
namespace {

// Splits per QChar; every caption here is a single UTF-16 unit.
QStringList Keys(const char* utf8)
{
    QStringList keys;
    for (const QChar c : QString::fromUtf8(utf8))
        keys << QString(c);
    return keys;
}

} // namespace

const QString OnScreenKeyboard::Shift = QString::fromUtf8("대/소");
const QString OnScreenKeyboard::Hangul = QString::fromUtf8("한/영");
const QString OnScreenKeyboard::Space = QString::fromUtf8("띄어쓰기");
const QString OnScreenKeyboard::Erase = QString::fromUtf8("지우기");
const QString OnScreenKeyboard::Done = QString::fromUtf8("완료");
const QString OnScreenKeyboard::Cancel = QString::fromUtf8("취소");

OnScreenKeyboard::OnScreenKeyboard(KeySet set, const QString& text, int maxLength)
    : set_(set), text_(text), maxLength_(maxLength), hangul_(set == KeySet::LatinAndHangul)
{
    Layout();
    // On the first key, or the first letter.
    row_ = set == KeySet::Digits ? 0 : 1;
}

void OnScreenKeyboard::Layout()
{
    rows_.clear();
    if (set_ == KeySet::Digits) {
        rows_ = { Keys("123"), Keys("456"), Keys("789"), { Erase, QStringLiteral("0"), Done }, { Cancel } };
        return;
    }
    rows_.push_back(Keys("1234567890"));
    if (hangul_) {
        rows_.push_back(Keys(shifted_ ? "ㅃㅉㄸㄲㅆㅛㅕㅑㅒㅖ" : "ㅂㅈㄷㄱㅅㅛㅕㅑㅐㅔ"));
        rows_.push_back(Keys("ㅁㄴㅇㄹㅎㅗㅓㅏㅣ-"));
        rows_.push_back(Keys("ㅋㅌㅊㅍㅠㅜㅡ./:"));
    } else {
        rows_.push_back(Keys(shifted_ ? "QWERTYUIOP" : "qwertyuiop"));
        rows_.push_back(Keys(shifted_ ? "ASDFGHJKL-" : "asdfghjkl-"));
        rows_.push_back(Keys(shifted_ ? "ZXCVBNM./:" : "zxcvbnm./:"));
    }
    rows_.push_back(Keys("_?=&%#~@+,"));
    QStringList functions { Shift, Space, Erase };
    if (set_ == KeySet::LatinAndHangul)
        functions << Hangul;
    functions << Done << Cancel;
    rows_.push_back(functions);
}

const QString& OnScreenKeyboard::CurrentKey() const { return rows_[std::size_t(row_)][column_]; }

void OnScreenKeyboard::Move(int rows, int columns)
{
    const int rowCount = static_cast<int>(rows_.size());
    if (rows != 0) {
        const int from = static_cast<int>(rows_[std::size_t(row_)].size());
        // The double modulo wraps negative steps, so moving -1 from row 0 reaches the last row.
        row_ = ((row_ + rows) % rowCount + rowCount) % rowCount;
        const int to = static_cast<int>(rows_[std::size_t(row_)].size());
        // The same place along the row: its centre's share of the width.
        column_ = std::min(to - 1, (2 * column_ + 1) * to / (2 * from));
    }
    const int count = static_cast<int>(rows_[std::size_t(row_)].size());
    column_ = ((column_ + columns) % count + count) % count;
}

bool OnScreenKeyboard::Select(const QString& key)
{
    for (std::size_t r = 0; r < rows_.size(); ++r) {
        const int c = rows_[r].indexOf(key);
        if (c >= 0) {
            row_ = int(r);
            column_ = c;
            return true;
        }
    }
    return false;
}

void OnScreenKeyboard::Press()
{
    // After Done or Cancel, further presses change nothing.
    if (finished_)
        return;
    const QString key = CurrentKey();
    if (key == Done || key == Cancel) {
        finished_ = true;
        accepted_ = key == Done;
    } else if (key == Shift || key == Hangul) {
        if (key == Shift)
            shifted_ = !shifted_;
        else
            hangul_ = !hangul_;
        composing_ = false;
        Layout();
        // Re-selecting puts the highlight back on the key just toggled.
        Select(key);
    } else if (key == Erase) {
        // Removes the last character and ends composition, so the next letter is appended instead
        // of joining what is left.
        text_.chop(1);
        composing_ = false;
    } else {
        Type(key == Space ? QStringLiteral(" ") : key);
    }
}

void OnScreenKeyboard::Type(const QString& key)
{
    const QChar c = key.at(0);
    if (hangul_ && IsHangulLetter(c)) {
        // Joining never lengthens the text by more than the one letter.
        const QString joined = composing_ ? TypeHangulLetter(text_, c) : text_ + c;
        // When the join would exceed maxLength_, the text and composing_ stay as they were, but
        // shift is still released below.
        if (joined.size() <= maxLength_) {
            text_ = joined;
            composing_ = true;
        }
        // A doubled letter is typed once, as on a keyboard's shift.
        if (shifted_) {
            shifted_ = false;
            Layout();
        }
        return;
    }
    // Digits, symbols and Latin letters end composition, so the next Hangul letter is appended
    // rather than joined.
    composing_ = false;
    if (text_.size() < maxLength_)
        text_ += c;
}

} // namespace config
