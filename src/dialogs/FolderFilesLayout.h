#pragma once
#include <QPoint>
#include <QRect>
#include <QSize>

// Placement rules of the folder and file browser, free of widgets.
namespace dialogs {

struct FolderFilesLabels {
    QSize title, enter, enterDescript, arrow, move, esc, escDescript, empty;
};

struct FolderFilesGeometry {
    QRect list;
    QPoint title, enter, enterDescript, arrow, move, esc, escDescript, empty;
};

// window: the browser's size (the whole monitor). The list keeps 100 pixels
// free left, right and below, 130 above, and is cut to whole rows of
// rowHeight so that no half row shows at its foot; the title sits 48 pixels
// from the top; the key hints stand 36 pixels above the bottom edge: ENTER
// at the left, the arrows in the middle, ESC at the right.
FolderFilesGeometry LayoutFolderFiles(QSize window, const FolderFilesLabels& labels, int rowHeight);

// The row a moving key lands on: step -1/+1 for Up and Down, a page's rows
// for Page Up and Page Down, the row count for Home and End. Stops at either
// end; -1 for an empty list.
int SteppedRow(int current, int step, int count);

} // namespace dialogs
