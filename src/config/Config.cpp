#include "config/Config.h"

#include "config/ConfigValues.h"
#include "config/FocusFrame.h"
#include "config/HomeNetwork.h"
#include "config/MakerLinks.h"
#include "config/OnScreenEntry.h"
#include "config/RemoteStyle.h"
#include "config/ScaledLayout.h"
#include "config/ScreenScale.h"
#include "config/SelectFont.h"
#include "config/WindowPlacement.h"
#include "dialogs/FolderPicker.h"
#include "dialogs/touch_FolderFiles.h"
#include "dialogs/TouchNotice.h"
#include "platform/Drives.h"
#include "platform/Shell.h"
#include "platform/VirtualKeys.h"
#include "settings/AppPaths.h"
#include "settings/Settings.h"
#include "toolkit/Colors.h"
#include "toolkit/ImageBox.h"
#include "toolkit/Shape.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>

#include <utility>

bool SettingsSaved = false;
std::int32_t MonitorHint = 1;
TfrmConfig* frmConfig = nullptr;

namespace {

Q_LOGGING_CATEGORY(lcConfig, "kivora.config", QtInfoMsg)

// The colour last chosen in the shared colour dialog during this run; the
// dialog opens on it whichever button opened it.
QColor lastChosenColor = Qt::black;

void SetCombo(QComboBox* box, int storedValue, int defaultValue)
{
    box->setCurrentIndex(config::ItemFor(storedValue, box->count(), defaultValue));
}

std::int32_t ComboValue(const QComboBox* box) { return box->currentIndex() + 1; }

// The colour dialog is the toolkit's own and knows Escape only: the remote's
// Back key closes it the same way. Installed once, at creation.
class BackClosesDialog : public QObject {
public:
    explicit BackClosesDialog(QDialog* dialog) : QObject(dialog), dialog_(dialog) {}

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() != QEvent::KeyPress || !dialog_->isVisible())
            return false;
        auto* target = qobject_cast<QWidget*>(watched);
        if (!target || target->window() != dialog_ || VirtualKeyCode(*static_cast<QKeyEvent*>(e)) != vk::BrowserBack)
            return false;
        dialog_->reject();
        return true;
    }

private:
    QDialog* dialog_;
};

} // namespace

TfrmConfig::TfrmConfig(QWidget* owner, QWidget* parent) : Form(parent), owner_(owner)
{
    BuildControls();
    ColorDialog1 = new QColorDialog(this);
    qApp->installEventFilter(new BackClosesDialog(ColorDialog1));
    focusFrame_ = new config::FocusFrame(this);
    entry_ = new config::OnScreenEntry(this);
    connect(qApp, &QApplication::focusChanged, this, &TfrmConfig::UpdateFocusFrame);
    connect(PageControl1, &QTabWidget::currentChanged, this, &TfrmConfig::UpdateFocusFrame);

    connect(sbtnSave, &QPushButton::clicked, this, &TfrmConfig::sbtnSaveClick);
    connect(sbtnCancel, &QPushButton::clicked, this, &TfrmConfig::sbtnCancelClick);
    connect(sbtnSelectFont, &QPushButton::clicked, this, &TfrmConfig::sbtnSelectFontClick);
    connect(sbtnSelectMenuColor, &QPushButton::clicked, this, &TfrmConfig::sbtnSelectMenuColorClick);
    connect(sbtnSelectFontColor, &QPushButton::clicked, this, &TfrmConfig::sbtnSelectFontColorClick);
    connect(sbtnSelectVideoFolder, &QPushButton::clicked, this, &TfrmConfig::sbtnSelectVideoFolderClick);
    connect(sbtnSelectAudioFolder, &QPushButton::clicked, this, &TfrmConfig::sbtnSelectAudioFolderClick);
    connect(sbtnSelectPhotoFolder, &QPushButton::clicked, this, &TfrmConfig::sbtnSelectPhotoFolderClick);
    connect(sbtnSelectBackgroundPlaying, &QPushButton::clicked, this, &TfrmConfig::sbtnSelectBackgroundPlayingClick);
    // A check box's handler runs whenever its state changes, also when the
    // screen is filled from the settings; a combo box's only when the user
    // picks an item.
    connect(ckbShowAlbumArt, &QCheckBox::toggled, this, &TfrmConfig::ckbShowAlbumArtClick);
    connect(ckbPhotoSlideEffect, &QCheckBox::toggled, this, &TfrmConfig::ckbPhotoSlideEffectClick);
    connect(cbTypeAlbumArt, &QComboBox::activated, this, &TfrmConfig::cbTypeAlbumArtClick);
    connect(cbPhotoRepeatMode, &QComboBox::activated, this, &TfrmConfig::cbPhotoRepeatModeChange);
    connect(imgHomepage, &toolkit::TImageBox::Clicked, this, &TfrmConfig::imgHomepageClick);
    connect(imgBlog, &toolkit::TImageBox::Clicked, this, &TfrmConfig::imgBlogClick);
    connect(imgFacebook, &toolkit::TImageBox::Clicked, this, &TfrmConfig::imgFacebookClick);
    for (QLineEdit* folder : { edVideoFolder, edAudioFolder, edPhotoFolder, edBackgroundImageFolder })
        connect(folder, &QLineEdit::textChanged, this, &TfrmConfig::MarkMissingFolders);
}

TfrmConfig::~TfrmConfig()
{
    // A focused child gives its focus up while the base class deletes the
    // children, and the application reports that before this object's own
    // connections are gone: the frame would be placed over controls that
    // are already deleted.
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
}

void TfrmConfig::showEvent(QShowEvent* e)
{
    scale_ = config::ScaleFor(config::MonitorAreaFor(owner_).size());
    // The style draws check marks at a fixed size unless told otherwise.
    const int mark = config::Scaled(config::SmallestDesignTextPx, scale_);
    setStyleSheet(QStringLiteral("QCheckBox::indicator { width: %1px; height: %1px; }").arg(mark));
    config::ScaleWindow(*this, scale_);
    focusFrame_->SetLook(config::FocusFrameColor(toolkit::FromColorRef(Settings.MenuColor), palette().color(QPalette::Window)),
                         config::FocusFrameWidth(scale_));
    config::CentreOver(*this, owner_);
    Form::showEvent(e);
}

void TfrmConfig::hideEvent(QHideEvent* e)
{
    opened_ = false;
    Form::hideEvent(e);
}

void TfrmConfig::FormActivate()
{
    // The window is activated again whenever a dialog it opened closes;
    // only a new showing is filled from the settings, or the user's edits
    // would be lost.
    if (opened_)
        return;
    opened_ = true;
    lbVersion->setText(QStringLiteral("V") + FileVersionText());
    LoadScreenFromSettings();
    // From the sofa the first thing to choose is the tab.
    PageControl1->tabBar()->setFocus();
    UpdateFocusFrame();
    lbBasicMonitorInfo->setText(QString::fromUtf8("(기본 모니터는 %1번입니다)").arg(MonitorHint));
}

void TfrmConfig::FormKeyDown(int& key, Qt::KeyboardModifiers)
{
    switch (key) {
    case vk::Escape:
    case vk::BrowserBack: sbtnCancelClick(); break;
    case vk::Up: MoveFocus(-1); break;
    case vk::Down: MoveFocus(1); break;
    case vk::Left:
    case vk::Right:
        // A text field keeps the arrows for its cursor (a keyboard's user).
        if (qobject_cast<QLineEdit*>(FocusedStop()))
            return;
        ChangeFocusedValue(key == vk::Right ? 1 : -1);
        break;
    case vk::Return: EnterOnFocused(); break;
    default: return;
    }
    key = 0;
    // focusChanged tells only about the active window; the keys may also
    // come while another one is (a test, a remote's own receiver).
    UpdateFocusFrame();
}

void TfrmConfig::LoadScreenFromSettings()
{
    const TSettings& s = Settings;
    SetCombo(cbLanguage, s.Language, 1);
    SetCombo(cbStartScreen, s.StartScreen, 1);
    edFontName->setText(s.FontName.Get());
    edFontSize->setText(config::FontSizeText(s.FontSize));
    shpMenuColor->SetBrushColor(toolkit::FromColorRef(s.MenuColor));
    shpFontColor->SetBrushColor(toolkit::FromColorRef(s.FontColor));
    ckbTransparency->setChecked(IsOn(s.Transparency));
    ckbShowAddicionalIcons->setChecked(IsOn(s.ShowAdditionalIcons));
    SetCombo(cbBackgroundImage, s.BackgroundImageMode, 1);
    edVideoFolder->setText(s.VideoFolder.Get());
    edAudioFolder->setText(s.AudioFolder.Get());
    edPhotoFolder->setText(s.PhotoFolder.Get());
    ckbStopScreenSaver->setChecked(IsOn(s.StopScreenSaver));
    ckbVerifyVersionUpAtStart->setChecked(IsOn(s.CheckVersionAtStart));
    ckbDiscoverServers->setChecked(config::CurrentHomeNetwork().discoverServers);
    SetCombo(cbVideoScreen, s.VideoScreen, 1);
    ckbShowAlbumArt->setChecked(IsOn(s.ShowAlbumArt));
    SetCombo(cbTypeAlbumArt, s.AlbumArtMode, 1);
    ckbReflection->setChecked(IsOn(s.Reflection));
    ckbShowBackgroundPlaying->setChecked(IsOn(s.ShowFolderBackground));
    edBackgroundImageFolder->setText(s.BackgroundImageFolder.Get());
    SetCombo(cbAudioRepeatMode, s.AudioRepeatMode, 2);
    SetCombo(cbPhotoScreen, s.PhotoScreen, 1);
    edNumSecond->setValue(s.PhotoInterval); // the box keeps it within its range
    SetCombo(cbPhotoRepeatMode, s.PhotoRepeatMode, 2);
    ckbPhotoSlideEffect->setChecked(IsOn(s.PhotoSlideEffect));
    ckbOriginalSizePhoto->setChecked(IsOn(s.OriginalSizePhoto));
    SetCombo(cbInfoScreen, s.InfoScreen, 1);
    edCitynameLabel->setText(s.CityLabel.Get());
    edCitynameEN->setText(s.CityName.Get());
    edNewsURL->setText(s.NewsUrl.Get());
    edReloadTime->setValue(s.InfoReloadMinutes);
    PageControl1->setCurrentIndex(0);
    MarkMissingFolders();
}

bool TfrmConfig::StoreScreenToSettings()
{
    // Everything is checked before anything is stored: a refused field
    // leaves the settings as they were, so a later exit cannot save half
    // of an edit the user was told failed.
    const std::optional<int> fontSize = config::ParseFontSize(edFontSize->text());
    if (!fontSize) {
        PageControl1->setCurrentIndex(0);
        edFontSize->setFocus();
        edFontSize->selectAll();
        dialogs::ShowTouchNotice(this, QString::fromUtf8("글꼴 크기 '%1'은(는) 쓸 수 없습니다.").arg(edFontSize->text()),
                                 QString::fromUtf8("%1에서 %2 사이의 숫자를 쓰세요.")
                                     .arg(config::MinFontSize)
                                     .arg(config::MaxFontSize));
        return false;
    }
    // A folder typed in that the record cannot keep would be saved changed;
    // one left as the file had it is saved as it came.
    const std::pair<QLineEdit*, const TShortText<250>*> folders[] = {
        { edVideoFolder, &Settings.VideoFolder },
        { edAudioFolder, &Settings.AudioFolder },
        { edPhotoFolder, &Settings.PhotoFolder },
        { edBackgroundImageFolder, &Settings.BackgroundImageFolder },
    };
    for (const auto& [folder, stored] : folders) {
        if (folder->text() == stored->Get() || TShortText<250>::Holds(config::TrimBlanks(folder->text())))
            continue;
        PageControl1->setCurrentIndex(folder == edBackgroundImageFolder ? 2 : 0);
        folder->setFocus();
        dialogs::ShowTouchNotice(this, dialogs::UnstorableFolderMessage(), folder->text());
        return false;
    }
    edNumSecond->interpretText();
    edReloadTime->interpretText();

    TSettings& s = Settings;
    s.Language = ComboValue(cbLanguage);
    s.StartScreen = ComboValue(cbStartScreen);
    s.FontName.Set(config::TrimBlanks(edFontName->text()));
    s.FontSize = *fontSize;
    s.MenuColor = toolkit::ToColorRef(shpMenuColor->BrushColor());
    s.FontColor = toolkit::ToColorRef(shpFontColor->BrushColor());
    s.Transparency = ToFlag(ckbTransparency->isChecked());
    s.ShowAdditionalIcons = ToFlag(ckbShowAddicionalIcons->isChecked());
    s.BackgroundImageMode = ComboValue(cbBackgroundImage);
    s.VideoFolder.Set(config::TrimBlanks(edVideoFolder->text()));
    s.AudioFolder.Set(config::TrimBlanks(edAudioFolder->text()));
    s.PhotoFolder.Set(config::TrimBlanks(edPhotoFolder->text()));
    s.StopScreenSaver = ToFlag(ckbStopScreenSaver->isChecked());
    s.CheckVersionAtStart = ToFlag(ckbVerifyVersionUpAtStart->isChecked());
    s.VideoScreen = ComboValue(cbVideoScreen);
    s.ShowAlbumArt = ToFlag(ckbShowAlbumArt->isChecked());
    s.AlbumArtMode = ComboValue(cbTypeAlbumArt);
    s.Reflection = ToFlag(ckbReflection->isChecked());
    s.ShowFolderBackground = ToFlag(ckbShowBackgroundPlaying->isChecked());
    s.BackgroundImageFolder.Set(config::TrimBlanks(edBackgroundImageFolder->text()));
    s.AudioRepeatMode = ComboValue(cbAudioRepeatMode);
    s.PhotoScreen = ComboValue(cbPhotoScreen);
    s.PhotoInterval = edNumSecond->value();
    s.PhotoRepeatMode = ComboValue(cbPhotoRepeatMode);
    s.PhotoSlideEffect = ToFlag(ckbPhotoSlideEffect->isChecked());
    s.OriginalSizePhoto = ToFlag(ckbOriginalSizePhoto->isChecked());
    s.InfoScreen = ComboValue(cbInfoScreen);
    s.CityLabel.Set(edCitynameLabel->text());
    s.CityName.Set(edCitynameEN->text());
    s.NewsUrl.Set(edNewsURL->text());
    s.InfoReloadMinutes = edReloadTime->value();
    return true;
}

void TfrmConfig::sbtnSaveClick()
{
    const TSettings before = Settings;
    if (!StoreScreenToSettings())
        return;
    QString error;
    if (!WriteSettings(&error)) {
        // Settings that cannot be kept at all were announced at start: the
        // change holds for this run, and saying so again would only nag.
        if (!SettingsInMemoryOnly()) {
            qCWarning(lcConfig) << "settings not saved:" << SettingsFile << error;
            // The edits stay on screen for another try; until one succeeds
            // the program goes on with the settings it had, so that a cancel
            // now changes nothing.
            Settings = before;
            dialogs::ShowTouchNotice(this, QString::fromUtf8("설정을 저장할 수 없습니다!"), error);
            return;
        }
    }
    config::HomeNetwork network = config::CurrentHomeNetwork();
    network.discoverServers = ckbDiscoverServers->isChecked();
    if (!config::WriteHomeNetwork(UserFolder, network, &error)) {
        // Kivora.ini holds the rest already; the switch keeps its old value
        // until a save of it succeeds.
        qCWarning(lcConfig) << "home network settings not saved:" << UserFolder << error;
        dialogs::ShowTouchNotice(this, QString::fromUtf8("설정을 저장할 수 없습니다!"), error);
        return;
    }
    config::SetCurrentHomeNetwork(network);
    SettingsSaved = true;
    Close();
}

void TfrmConfig::sbtnCancelClick()
{
    SettingsSaved = false;
    Close();
}

void TfrmConfig::sbtnSelectFontClick()
{
    if (!frmSelectFont)
        return;
    FontSelected = false;
    FontSelName = edFontName->text();
    FontSelSize = edFontSize->text();
    frmSelectFont->ShowModal();
    if (FontSelected) {
        edFontName->setText(FontSelName);
        edFontSize->setText(FontSelSize);
    }
}

void TfrmConfig::ChooseColor(toolkit::TShape* shape)
{
    ColorDialog1->setCurrentColor(lastChosenColor);
    if (ColorDialog1->exec() != QDialog::Accepted)
        return;
    lastChosenColor = ColorDialog1->currentColor();
    shape->SetBrushColor(lastChosenColor);
}

void TfrmConfig::sbtnSelectMenuColorClick() { ChooseColor(shpMenuColor); }

void TfrmConfig::sbtnSelectFontColorClick() { ChooseColor(shpFontColor); }

void TfrmConfig::ChooseFolder(QLineEdit* edit, const char* title, UserFolderKind usual)
{
    const QString folder = dialogs::PickFolderOnBrowser(
        QString::fromUtf8(title), StartFolderFor(config::TrimBlanks(edit->text()), UserMediaFolder(usual)));
    if (folder.isEmpty())
        return;
    // The field is a folder of this computer's, kept in Kivora.ini; a media
    // server's folder is set from the function menu.
    if (FolderFiles.ResultServerPlace || !TShortText<250>::Holds(config::TrimBlanks(folder))) {
        dialogs::ShowTouchNotice(this, dialogs::UnstorableFolderMessage(), folder);
        return;
    }
    edit->setText(folder);
}

void TfrmConfig::sbtnSelectVideoFolderClick() { ChooseFolder(edVideoFolder, "비디오 폴더를 선택하세요", UserFolderKind::Videos); }

void TfrmConfig::sbtnSelectAudioFolderClick() { ChooseFolder(edAudioFolder, "음악 폴더를 선택하세요", UserFolderKind::Music); }

void TfrmConfig::sbtnSelectPhotoFolderClick() { ChooseFolder(edPhotoFolder, "사진 폴더를 선택하세요", UserFolderKind::Pictures); }

void TfrmConfig::sbtnSelectBackgroundPlayingClick()
{
    ChooseFolder(edBackgroundImageFolder, "배경 이미지 폴더를 선택하세요", UserFolderKind::Pictures);
}

void TfrmConfig::ckbShowAlbumArtClick()
{
    const bool show = ckbShowAlbumArt->isChecked();
    cbTypeAlbumArt->setEnabled(show);
    ckbReflection->setEnabled(show);
    ckbReflection->setChecked(false);
}

void TfrmConfig::cbTypeAlbumArtClick()
{
    // Reflection and folder pictures need the layouts with a background.
    const bool withBackground = cbTypeAlbumArt->currentIndex() >= 2;
    if (!withBackground) {
        ckbReflection->setChecked(false);
        ckbShowBackgroundPlaying->setChecked(false);
    }
    ckbReflection->setEnabled(withBackground);
    ckbShowBackgroundPlaying->setEnabled(withBackground);
    edBackgroundImageFolder->setEnabled(withBackground);
}

void TfrmConfig::ckbPhotoSlideEffectClick()
{
    const bool effect = ckbPhotoSlideEffect->isChecked();
    if (effect)
        ckbOriginalSizePhoto->setChecked(false);
    ckbOriginalSizePhoto->setEnabled(!effect);
}

void TfrmConfig::cbPhotoRepeatModeChange() { edNumSecond->setEnabled(cbPhotoRepeatMode->currentIndex() != 0); }

void TfrmConfig::imgHomepageClick() { (void)ShellOpen(QString::fromLatin1(config::HomePageUrl)); }

void TfrmConfig::imgBlogClick() { (void)ShellOpen(QString::fromLatin1(config::BlogUrl)); }

void TfrmConfig::imgFacebookClick() { (void)ShellOpen(QString::fromLatin1(config::SocialPageUrl)); }

void TfrmConfig::MarkMissingFolders()
{
    // A folder that is gone (an unplugged drive) keeps its path, which may
    // come back, but the user sees that it cannot be found now. One on a
    // network share is not looked at: a share whose server has gone would
    // hold the screen for minutes.
    for (QLineEdit* edit : { edVideoFolder, edAudioFolder, edPhotoFolder, edBackgroundImageFolder }) {
        const QString folder = config::TrimBlanks(edit->text());
        const bool missing = !folder.isEmpty() && !OnNetworkVolume(folder) && !QFileInfo(folder).isDir();
        QPalette pal = edit->palette();
        pal.setColor(QPalette::Text, missing ? QColor(0xC0, 0x20, 0x20) : palette().color(QPalette::Text));
        edit->setPalette(pal);
        edit->setToolTip(missing ? QString::fromUtf8("폴더를 찾을 수 없습니다") : QString());
    }
}
