/*
 * Copies the user's font, colour, transparency and slideshow settings into the shared ImageViewer
 * record, then shows the photo viewer with the given path and mode; the viewer's own settings are
 * all filled before it is shown.
 */
#include "photos/touch_ImageView.h"
#include "platform/Monitors.h"
#include "settings/Settings.h"
#include "shell/MainScreen.h"

void TfrmKivora::ShowPhotos(const QString& path, int mode)
{
    // Without a viewer form nothing is shown and ImageViewer keeps its earlier values.
    if (!frmTouchImageViewer)
        return;
    ImageViewer.ViewPath = path;
    ImageViewer.ViewMode = mode;
    ImageViewer.FontName = Settings.FontName.Get();
    ImageViewer.FontSize = Settings.FontSize;
    ImageViewer.FontColor = Settings.FontColor;
    ImageViewer.MenuColor = Settings.MenuColor;
    // See-through only when the user asked for transparency.
    ImageViewer.Alpha = Settings.Transparency != 0 ? 220 : 255;
    ImageViewer.PhotoInterval = Settings.PhotoInterval;
    ImageViewer.PhotoRepeatMode = Settings.PhotoRepeatMode;
    ImageViewer.PhotoSlideEffect = Settings.PhotoSlideEffect;
    ImageViewer.OriginalSizePhoto = Settings.OriginalSizePhoto;
    // Only the left edge is passed, taken from the photo screen setting rather than the start
    // screen.
    ImageViewer.MonitorLeft = MonitorFor(Settings.PhotoScreen).Left;
    frmTouchImageViewer->hide();
    frmTouchImageViewer->SetAlphaBlend(0);
    frmTouchImageViewer->ShowModal();
}
