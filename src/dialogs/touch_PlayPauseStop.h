#pragma once
#include "toolkit/Form.h"
#include "toolkit/ImageBox.h"

#include <cstdint>

class QTimer;

// The play or pause symbol shown for a moment over the screen: the caller
// sets the state and the position and shows the form modally; it fades out
// by itself. Only the symbol shows: the window around it is transparent.
extern std::int32_t PlayPauseState; // 1 play, 2 pause, anything else neither
extern std::int32_t PlayPauseLeft;  // screen position of the top-left corner
extern std::int32_t PlayPauseTop;

class TfrmTouchPlayPauseStop : public toolkit::Form {
    Q_OBJECT
public:
    explicit TfrmTouchPlayPauseStop(QWidget* parent = nullptr);

    void FormActivate() override;
    void FormKeyDown(int& key, Qt::KeyboardModifiers shift) override;
    void Timer1Timer();

    toolkit::TImageBox* imgPlay;
    toolkit::TImageBox* imgPause;
    QTimer* Timer1;

    static constexpr int OverlaySize = 180;
    static constexpr int ShowMs = 100;
    static constexpr int FadePauseMs = 60;
};

extern TfrmTouchPlayPauseStop* frmTouchPlayPauseStop;
