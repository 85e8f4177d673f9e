#pragma once
#include <QString>
#include <QStringList>

#include <vector>

// The keys of the on-screen entry and what pressing them does to the text,
// apart from the window that draws them: a grid the remote's arrows move
// over and Enter presses.
namespace config {

enum class KeySet {
    Digits,         // a number: digits only
    Latin,          // letters, digits and what addresses are written with
    LatinAndHangul, // the same, and Hangul letters that join into syllables (shown first)
};

class OnScreenKeyboard {
public:
    // The function keys; every other key types its caption.
    static const QString Shift;   // capitals, or the doubled Hangul letters
    static const QString Hangul;  // switches between Latin and Hangul letters
    static const QString Space;
    static const QString Erase;
    static const QString Done;
    static const QString Cancel;

    OnScreenKeyboard(KeySet set, const QString& text, int maxLength);

    const std::vector<QStringList>& Rows() const { return rows_; }
    int Row() const { return row_; }
    int Column() const { return column_; }
    const QString& CurrentKey() const;
    const QString& Text() const { return text_; }
    bool InHangul() const { return hangul_; }
    bool Shifted() const { return shifted_; }
    bool Finished() const { return finished_; }
    bool Accepted() const { return accepted_; }

    // Arrows: the highlight goes round within a row and a column; moving to
    // a shorter or longer row keeps the same place along it.
    void Move(int rows, int columns);
    // Enter on the highlighted key.
    void Press();
    // Moves the highlight onto a key by its caption (a keyboard's typing).
    bool Select(const QString& key);

private:
    void Layout();
    void Type(const QString& key);

    KeySet set_;
    QString text_;
    int maxLength_;
    std::vector<QStringList> rows_;
    int row_ = 0;
    int column_ = 0;
    bool hangul_ = false;
    bool shifted_ = false;
    bool composing_ = false; // the last key typed a Hangul letter
    bool finished_ = false;
    bool accepted_ = false;
};

} // namespace config
