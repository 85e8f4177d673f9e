#pragma once

namespace toolkit {
class Form;
}

namespace dialogs {

// Fades a status overlay out in ten steps from its current alpha value,
// pausing pauseMs between steps while the application keeps handling its
// events (so keys still reach the overlay), then closes it. An overlay that
// was closed meanwhile (Enter or Escape) is not faded any further.
void FadeAndClose(toolkit::Form& form, int pauseMs);

// The fade alone; false when the window was closed while it faded.
bool FadeOut(toolkit::Form& form, int pauseMs);

} // namespace dialogs
