/*
 * Fades a form through the ten FadeAlphas steps, running a local event loop between steps, and
 * closes it only when the fade runs to the end.
 */
#include "dialogs/FadeAndClose.h"

#include "dialogs/DialogLayout.h"
#include "toolkit/Form.h"

#include <QEventLoop>
#include <QPointer>
#include <QTimer>

namespace dialogs {

bool FadeOut(toolkit::Form& form, int pauseMs)
{
    // The nested loop can delete or hide the form, and the guard ends the fade early when it does.
    QPointer<toolkit::Form> guard(&form);
    for (const int alpha : FadeAlphas(form.AlphaValue())) {
        form.SetAlphaBlend(alpha);
        QEventLoop pause;
        QTimer::singleShot(pauseMs, &pause, &QEventLoop::quit);
        pause.exec();
        if (!guard || !form.isVisible())
            return false;
    }
    return true;
}

void FadeAndClose(toolkit::Form& form, int pauseMs)
{
    // Close is skipped when the form is already gone or hidden.
    if (FadeOut(form, pauseMs))
        form.Close();
}

} // namespace dialogs
