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
void ShapeToPicture(QWidget& window, const toolkit::TImageBox& picture);

} // namespace dialogs
