#pragma once
#include "toolkit/Form.h"
#include "toolkit/ImageBox.h"

#include <QPointer>

class QTimer;

// The repeat-mode banner: each showing advances RepeatMode one step in the
// cycle 1 -> 2 -> 3 -> 1, shows the new mode's banner for 1.3 s and fades.
// It opens centred on the main screen.
class TfrmRepeatMode : public toolkit::Form {
    Q_OBJECT
public:
    // mainScreen: the window it centres on; the primary screen when none.
    explicit TfrmRepeatMode(QWidget* mainScreen = nullptr, QWidget* parent = nullptr);

    void FormCreate();
    void FormActivate() override;
    void FormKeyDown(int& key, Qt::KeyboardModifiers shift) override;
    void Timer1Timer();

    toolkit::TImageBox* imgRepeatOne;
    toolkit::TImageBox* imgRepeatAllNormal;
    toolkit::TImageBox* imgRepeatAllShuffle;
    QTimer* Timer1;

    static constexpr int ShowMs = 1300;
    static constexpr int FadePauseMs = 60;

protected:
    void hideEvent(QHideEvent* e) override;

private:
    QPointer<QWidget> mainScreen_;
    // The mode advances once per showing, however often the window is activated.
    bool advanced_ = false;
};

extern TfrmRepeatMode* frmRepeatMode;
