#pragma once
#include "toolkit/Form.h"
#include "video/GomXControl.h"

#include <QList>
#include <QRect>
#include <QString>

#include <cstdint>

// The video window: plays one file full screen on the video monitor, with
// the SAMI subtitle file of the same name when one lies beside it. The
// caller sets VideoFile, VideoMonitorLeft and VideoFontName, hides the
// window and shows it modally (PlayVideo does all of that); Escape or Alt+F4
// closes it.
extern QString VideoFile;
// The subtitle file to use instead of looking beside VideoFile (a video on a
// media server has no folder to look in); empty to look.
extern QString VideoSubtitleFile;
extern std::int32_t VideoMonitorLeft;
extern QString VideoFontName;
extern std::int32_t VideoPlaying;     // -1 while playing, 0 paused or stopped
extern std::int32_t VideoVolume;      // 0..255, handed to the volume overlay
extern std::int32_t VideoVolumeRight; // equals VideoVolume after a change
extern std::int32_t VideoUiState;     // 1: next Enter shows the controls, 2: hides them

class TfrmGomX : public toolkit::Form {
    Q_OBJECT
public:
    explicit TfrmGomX(QWidget* parent = nullptr);

    void FormCreate() {}
    void FormActivate() override;
    void FormKeyDown(int& key, Qt::KeyboardModifiers shift) override;

    void TogglePlayerInterface();
    void ShowVolume();
    void CloseVideo();

    void setVisible(bool visible) override;

    TGomX* GomX1;

protected:
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void StopAndEmpty();
    // This showing's video has been started: activations that follow (a
    // closed volume overlay hands activation back) must not start it again.
    bool started_ = false;
};

extern TfrmGomX* frmGomX;

// The area the window fills: the screen that holds the point (left, 1), or
// the first screen when none does.
QRect VideoWindowArea(const QList<QRect>& screens, std::int32_t monitorLeft);

// Plays a video in the video window and returns when the user closed it.
// monitorLeft: MonitorTable[Settings.VideoScreen].Left; fontName: the face
// of the volume overlay (Settings.FontName).
void PlayVideo(const QString& file, std::int32_t monitorLeft, const QString& fontName);
