#pragma once
#include <QFont>

namespace toolkit {

// The stored font names come from Windows machines ("다음_Regular", Tahoma);
// map them onto the Korean fonts installed here so that text never falls
// back to boxes.
void InstallFontSubstitutions();

// A bold face at a point size, as the dialogs use them.
QFont DialogFont(const QString& face, int pointSize, bool bold = true);

} // namespace toolkit
