/*
 * Places the folder-files screen's list, title, key hints and empty-folder text inside a window of
 * a given size, using fixed margins and measured label sizes. SteppedRow moves the selection
 * within the list.
 */
#include "dialogs/FolderFilesLayout.h"

#include <algorithm>

namespace dialogs {

namespace {

constexpr int kSideMargin = 100;
constexpr int kTopMargin = 130;
constexpr int kBottomMargin = 100;
constexpr int kTitleTop = 48;
constexpr int kHintBottom = 36;
constexpr int kHintGap = 20;

} // namespace

FolderFilesGeometry LayoutFolderFiles(QSize window, const FolderFilesLabels& l, int rowHeight)
{
    const int w = window.width();
    const int h = window.height();
    FolderFilesGeometry g;
    const int room = std::max(0, h - kTopMargin - kBottomMargin);
    // When at least one row fits, the height is cut to whole rows: 500 pixels of room with rows 48
    // high gives 480. Otherwise the whole room is used.
    const int listHeight = rowHeight > 0 && room >= rowHeight ? room / rowHeight * rowHeight : room;
    g.list = QRect(kSideMargin, kTopMargin, std::max(0, w - 2 * kSideMargin), listHeight);
    g.title = QPoint((w - l.title.width()) / 2, kTitleTop);

    // Each hint's bottom edge lies 36 pixels above the window's bottom.
    const auto top = [&](QSize s) { return h - kHintBottom - s.height(); };
    g.enter = QPoint(kSideMargin, top(l.enter));
    g.enterDescript = QPoint(g.enter.x() + l.enter.width() + kHintGap, top(l.enterDescript));
    g.escDescript = QPoint(w - kSideMargin - l.escDescript.width(), top(l.escDescript));
    g.esc = QPoint(g.escDescript.x() - l.esc.width() - kHintGap, top(l.esc));
    // The arrow ends at the centre and the move text starts 20 pixels past it.
    g.arrow = QPoint(w / 2 - l.arrow.width(), top(l.arrow));
    g.move = QPoint(w / 2 + kHintGap, top(l.move));

    g.empty = QPoint((w - l.empty.width()) / 2, (h - l.empty.height()) / 2);
    return g;
}

int SteppedRow(int current, int step, int count)
{
    // An empty list gives -1. Otherwise the row is clamped at both ends, not wrapped.
    if (count <= 0)
        return -1;
    return std::clamp(current + step, 0, count - 1);
}

} // namespace dialogs
