#pragma once

class QWidget;

namespace toolkit {
class TImageBox;
}

namespace dialogs {

// A transparent window that shows only a picture: the background is see-through
// where a compositor blends windows, and the window is cut to the picture's
// shape where none does.
void MakeSeeThrough(QWidget& window);
// Shows the picture (none: nothing) and cuts the window to it.
void ShowOnlyPicture(QWidget& window, toolkit::TImageBox* picture);

} // namespace dialogs
