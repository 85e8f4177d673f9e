#pragma once
#include "platform/UserFolders.h"
#include "toolkit/Form.h"

#include <QString>

#include <cstdint>
#include <vector>

class QCheckBox;
class QColorDialog;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTreeWidget;

namespace toolkit {
class TImageBox;
class TShape;
} // namespace toolkit

namespace config {
class FocusFrame;
class OnScreenEntry;
} // namespace config

// The settings screen. The caller clears SettingsSaved, sets MonitorHint to
// the default monitor and shows the window modally; SettingsSaved is true
// afterwards when the user saved, and Settings then holds the new values,
// already written to the settings file.
extern bool SettingsSaved;
extern std::int32_t MonitorHint;

class TfrmConfig : public toolkit::Form {
    Q_OBJECT
public:
    // owner: the window this one is centred on (none: the start monitor).
    explicit TfrmConfig(QWidget* owner = nullptr, QWidget* parent = nullptr);
    ~TfrmConfig() override;

    void FormActivate() override;
    void FormKeyDown(int& key, Qt::KeyboardModifiers shift) override;
    // The enlargement the window is drawn at on its monitor.
    double Scale() const { return scale_; }

    void LoadScreenFromSettings();
    // Copies the controls into Settings; false, with Settings untouched and
    // the user told, when a field holds what no setting can take.
    bool StoreScreenToSettings();

    void sbtnSaveClick();
    void sbtnCancelClick();
    void sbtnSelectFontClick();
    void sbtnSelectMenuColorClick();
    void sbtnSelectFontColorClick();
    void sbtnSelectVideoFolderClick();
    void sbtnSelectAudioFolderClick();
    void sbtnSelectPhotoFolderClick();
    void sbtnSelectBackgroundPlayingClick();
    void ckbShowAlbumArtClick();
    void cbTypeAlbumArtClick();
    void ckbPhotoSlideEffectClick();
    void cbPhotoRepeatModeChange();
    void imgHomepageClick();
    void imgBlogClick();
    void imgFacebookClick();

    // Header and left pane.
    toolkit::TImageBox* imgLogo;
    QLabel* lbSlogan;
    QLabel* lbVersion;
    toolkit::TImageBox* imgHomepage;
    toolkit::TImageBox* imgBlog;
    toolkit::TImageBox* imgFacebook;
    QLabel* lbDescription;
    QListWidget* ListBox1;  // version history
    QTreeWidget* ListView1; // the main screen's keys

    QTabWidget* PageControl1;
    // "기본"
    QComboBox* cbLanguage;
    QComboBox* cbStartScreen;
    QLabel* lbBasicMonitorInfo;
    QLineEdit* edFontName;
    QLineEdit* edFontSize;
    QPushButton* sbtnSelectFont;
    toolkit::TShape* shpMenuColor;
    QPushButton* sbtnSelectMenuColor;
    toolkit::TShape* shpFontColor;
    QPushButton* sbtnSelectFontColor;
    QCheckBox* ckbTransparency;
    QCheckBox* ckbShowAddicionalIcons;
    QComboBox* cbBackgroundImage;
    QLineEdit* edVideoFolder;
    QPushButton* sbtnSelectVideoFolder;
    QLineEdit* edAudioFolder;
    QPushButton* sbtnSelectAudioFolder;
    QLineEdit* edPhotoFolder;
    QPushButton* sbtnSelectPhotoFolder;
    QCheckBox* ckbStopScreenSaver;
    QCheckBox* ckbVerifyVersionUpAtStart;
    QCheckBox* ckbDiscoverServers; // kept in the home-network file, not in Kivora.ini
    // "비디오"
    QComboBox* cbVideoScreen;
    // "음악"
    QComboBox* cbAudioRepeatMode;
    QCheckBox* ckbShowAlbumArt;
    QComboBox* cbTypeAlbumArt;
    QCheckBox* ckbReflection;
    QCheckBox* ckbShowBackgroundPlaying;
    QLineEdit* edBackgroundImageFolder;
    QPushButton* sbtnSelectBackgroundPlaying;
    // "사진"
    QComboBox* cbPhotoScreen;
    QComboBox* cbPhotoRepeatMode;
    QSpinBox* edNumSecond; // the edit and its up-down in one control
    QCheckBox* ckbPhotoSlideEffect;
    QCheckBox* ckbOriginalSizePhoto;
    // "뉴스와 날씨"
    QComboBox* cbInfoScreen;
    QLineEdit* edCitynameLabel;
    QLineEdit* edCitynameEN;
    QSpinBox* edReloadTime;
    QLineEdit* edNewsURL;

    QPushButton* sbtnSave;
    QPushButton* sbtnCancel;

    // Shared by both colour buttons for the whole run.
    QColorDialog* ColorDialog1;

    // Driven with a remote: the controls Up and Down go through on the
    // visible tab in reading order, then "저장" and "취소"; above them the
    // tab bar.
    std::vector<QWidget*> FocusStops() const;
    // The stop or the tab bar that has the focus (none: nullptr).
    QWidget* FocusedStop() const;
    config::FocusFrame* FocusFrameWidget() const { return focusFrame_; }
    // The on-screen entry Enter opens on a text or number field.
    config::OnScreenEntry* Entry() const { return entry_; }

protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    void BuildControls();
    void BuildHeaderAndLeftPane();
    QWidget* BuildBasicTab();
    QWidget* BuildVideoTab();
    QWidget* BuildMusicTab();
    QWidget* BuildPhotoTab();
    QWidget* BuildInfoTab();
    void ChooseColor(toolkit::TShape* shape);
    void ChooseFolder(QLineEdit* edit, const char* title, UserFolderKind usual);
    void MarkMissingFolders();
    void MoveFocus(int step);
    void ChangeFocusedValue(int step);
    void EnterOnFocused();
    void EditOnScreen(QWidget* field);
    void UpdateFocusFrame();

    QWidget* owner_;
    double scale_ = 1.0; // the monitor's enlargement of the design layout
    config::FocusFrame* focusFrame_ = nullptr;
    config::OnScreenEntry* entry_ = nullptr;
    bool opened_ = false; // this showing has been filled from Settings
};

extern TfrmConfig* frmConfig;
