#pragma once
#include <QString>
#include <QStringList>

#include <optional>

// The rules between the settings record and the settings screen's controls,
// kept apart from the widgets so they can be checked without a window.
namespace config {

// The combo-box item that shows a 1-based stored value. A value no item
// stands for (a file from another version) shows the default's item, so the
// screen never opens with an empty box that would save as 0.
int ItemFor(int storedValue, int itemCount, int defaultValue);

// The font sizes a user can type: anything smaller cannot be read from a
// sofa, anything larger does not fit a dialog on a TV.
constexpr int MinFontSize = 6;
constexpr int MaxFontSize = 200;
// A stored size outside that range shows as this one.
constexpr int DefaultFontSize = 30;

// The size field's text as a size: a decimal integer within the range once
// blanks at both ends are removed; nothing otherwise.
std::optional<int> ParseFontSize(const QString& text);
// The text the size field shows for a stored size.
QString FontSizeText(int storedSize);

// Removes the characters up to and including the blank at both ends (control
// characters too), as folder and font fields are stored.
QString TrimBlanks(const QString& text);

// The sizes the font window offers: "9", then 10 to 98 in steps of 2.
QStringList FontSizeItems();

// The installed families in the order the font window lists them: by name,
// case aside, capitals first among equals.
QStringList SortedFamilies(QStringList families);

// The row to select: the first that equals `wanted` exactly, else `fallback`.
int RowOf(const QStringList& items, const QString& wanted, int fallback);

} // namespace config
