#pragma once
#include "platform/AppPaths.h"
#include "toolkit/EffectLabel.h"
#include "toolkit/Form.h"
#include "toolkit/ImageBox.h"
#include "toolkit/ReflectionImage.h"

class QTimer;
class QTreeWidget;

// The main screen: a borderless window filling the start monitor, from which
// everything else is reached. Its mode decides which pictures and texts show.
class TfrmKivora : public toolkit::Form {
    Q_OBJECT
public:
    // appFolder: where the settings file and the user folder are; the
    // program's own folder in normal use.
    explicit TfrmKivora(const QString& appFolder = GetAppFolder(), QWidget* parent = nullptr);

    void FormCreate();
    void FormActivate() override;
    void Timer1Timer();

    void SetScreenMode(int mode);
    void LoadBackground();
    // Copies the picture to the user folder as the new background; false when
    // the copy failed (the user has been told).
    bool ChangeBackground(const QString& file);
    void ShowRepeatIcon();

    // Controls, bottom to top; all but the lists and the timer live on pnBackimg.
    QWidget* pnBackimg;
    toolkit::TImageBox* imgBack;
    toolkit::TImageBox* imgMusic;
    toolkit::TImageBox* imgAlbumArt;
    toolkit::TImageBox* LogoImg;
    toolkit::TsLabelFX* sLabelFXTime;
    toolkit::TsLabelFX* sLabelFXOFF;
    toolkit::TImageBox* imgPhoto;
    toolkit::TImageBox* imgRadio;
    toolkit::TReflectionImage* AdvReflectionImage1;
    toolkit::TImageBox* imgBlock;
    toolkit::TImageBox* imgRepeatAllShuffle;
    toolkit::TImageBox* imgRepeatAllNormal;
    toolkit::TImageBox* imgRepeatOne;
    toolkit::TImageBox* imgPause;
    toolkit::TImageBox* imgPlay;
    toolkit::TsLabelFX* sLabelFXWaiting;
    toolkit::TsLabelFX* sLabelFXAudioFile;
    QTreeWidget* ListView1;
    QTreeWidget* ListViewBackground;
    QTimer* Timer1;

Q_SIGNALS:
    void sLabelFXOFFClick();
    void LogoImgClick();

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void BuildControls();
    void StopMusicOutputAndWait();
    void StopRadioOutput();
    void HideModePictures();

    QString appFolder_;
};
