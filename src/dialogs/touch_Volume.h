#pragma once
#include "toolkit/EffectLabel.h"
#include "toolkit/Form.h"
#include "toolkit/ImageBox.h"

#include <QString>

#include <cstdint>

class QTimer;

// The volume overlay, and the place where Up and Down change the volume. The
// caller fills TouchVolume, hides the form with alpha 0, shows it modally and
// afterwards takes the low 8 bits of Volume as the new volume. It fades two
// seconds after the last key; Enter and Escape close it at once.
struct TTouchVolume {
    QString Title; // "소리 크기"
    QString FontName;
    std::int32_t FontSize = 30;
    std::uint32_t MenuColor = 0;
    std::int32_t Volume = 0; // 0..255, in and out
    std::int32_t Alpha = 255; // 255 or more: opaque
    std::int32_t MonitorLeft = 0;
    std::int32_t MonitorWidth = 0;
    std::int32_t MonitorHeight = 0;
};

extern TTouchVolume TouchVolume;

class TfrmTouchVolume : public toolkit::Form {
    Q_OBJECT
public:
    explicit TfrmTouchVolume(QWidget* parent = nullptr);

    void FormActivate() override;
    void FormKeyDown(int& key, Qt::KeyboardModifiers shift) override;
    void Timer1Timer();

    toolkit::TsLabelFX* sLabelFXMsg;
    toolkit::TImageBox* Image1;
    toolkit::TImageBox* imgVolume;
    QTimer* Timer1;

    static constexpr int AutoHideMs = 2000;
    static constexpr int FadePauseMs = 40;

private:
    void ApplyVolume();
    bool fading_ = false;
};

extern TfrmTouchVolume* frmTouchVolume;
