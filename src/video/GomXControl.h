#pragma once
#include "video/MpvHandles.h"

#include <QImage>
#include <QString>
#include <QWidget>

#include <cstdint>

class QLabel;
class QTimer;

namespace video { class MpvRenderView; }

// The video player control of the video window, over libmpv. The window
// tells it a file (Url), a subtitle file (SubUrl, EnableSubtitle), whether
// mpv's own on-screen controller shows (UiMode), and to play, stop, pause
// and jump. libmpv is loaded the first time the control is shown. Where
// OpenGL is available the picture is drawn through mpv's render API into a
// child widget; elsewhere (a headless machine) mpv runs with its null video
// output, with the same timing and the same state.
class TGomX : public QWidget {
    Q_OBJECT
public:
    explicit TGomX(QWidget* parent = nullptr);
    ~TGomX() override;

    static inline const QString NormalMode = QStringLiteral("-mode:normal");
    static inline const QString NudeMode = QStringLiteral("-mode:nude");
    // How far PlayerForward and PlayerBackward jump.
    static constexpr double JumpSeconds = 10.0;

    // The file to play; an empty Url stops the player.
    QString Url() const { return url_; }
    void SetUrl(const QString& url);
    // The subtitle file; used by the next PlayerPlay that starts the file.
    QString SubUrl() const { return subUrl_; }
    void SetSubUrl(const QString& path) { subUrl_ = path; }
    std::uint8_t EnableSubtitle() const { return enableSubtitle_; }
    void SetEnableSubtitle(std::uint8_t on);
    // NormalMode shows mpv's on-screen controller, NudeMode the bare picture.
    QString UiMode() const { return uiMode_; }
    void SetUiMode(const QString& mode);
    // Kept for the window; mpv has no context menu of its own.
    std::uint8_t EnableContextMenu() const { return enableContextMenu_; }
    void SetEnableContextMenu(std::uint8_t on) { enableContextMenu_ = on; }

    // Starts Url from its beginning (or from StartSeconds, once), or resumes
    // after a pause (from the start again once the end was reached).
    void PlayerPlay();
    void SetStartSeconds(double seconds) { startSeconds_ = seconds; }
    void PlayerStop();
    void PlayerPause();
    void PlayerForward();
    void PlayerBackward();

    // Loads libmpv and sets the player up, once; false when it cannot be had
    // (the control then shows a notice).
    bool Prepare();

    // The player's state as mpv reports it.
    bool IsPaused() const;
    bool IsStopped() const;
    bool EndReached() const;
    double Position() const;
    // The file's length in seconds; -1 while unknown.
    double Duration() const;
    QString SubtitleText() const;
    // Any mpv property as text; empty when it has none.
    QString PropertyText(const char* name) const;

    bool UsesRenderApi() const { return renderView_ != nullptr; }
    // The picture as drawn through the render API (null without it).
    QImage GrabPicture();
    // The notice over the picture ("" when none shows).
    QString NoticeText() const;
    void SetNoticeFont(const QString& family);

    // Tests and benchmarks: mpv's null video output even where GL works.
    static void ForceNullVideo(bool force);

Q_SIGNALS:
    // The first picture of the file Url reached the screen (for a headless
    // player: mpv started playback).
    void FirstFrameShown();
    // mpv could not open or play the file.
    void PlaybackFailed();

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    mpv_handle* Player() const { return player_.get(); }
    void DrainEvents();
    void OnFileLoaded();
    void OnFramePainted();
    void AddSubtitle();
    void ApplyPlatformVolume();
    void ApplyUiMode();
    void Command(std::initializer_list<const char*> args);
    bool Flag(const char* name) const;
    void ShowNotice(const QString& text);
    void HideNotice();

    QString url_;
    QString subUrl_;
    std::uint8_t enableSubtitle_ = 0;
    QString uiMode_ = NudeMode;
    std::uint8_t enableContextMenu_ = 0;

    video::MpvHandle player_;
    bool prepared_ = false;
    video::MpvRenderView* renderView_ = nullptr; // owned by renderHost_
    QWidget* renderHost_ = nullptr;
    QLabel* notice_ = nullptr;
    QTimer* volumeTimer_ = nullptr;
    double appliedVolume_ = -1;
    // The file mpv has loaded (empty when it is stopped).
    QString loadedUrl_;
    bool fileLoaded_ = false;
    bool awaitingFirstFrame_ = false;
    // PlayerPlay came before the GL window was first shown: mpv's picture
    // output needs the render context, so the file waits for it.
    bool playWhenReady_ = false;
    // Where the next file loaded starts; 0 from its beginning.
    double startSeconds_ = 0;
};
