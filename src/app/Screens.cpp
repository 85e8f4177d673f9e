/*
 * Owns every screen in unique pointers and copies each one except the main screen into an outside
 * pointer named after it, through which other code reaches it. Create builds them once, main
 * screen first, because config, repeat mode and font selection are built with it as argument.
 * Start dereferences main_, so it must follow Create. The destructor nulls the outside pointers
 * before any screen is destroyed.
 */
#include "app/Screens.h"

#include "config/Config.h"
#include "config/SelectFont.h"
#include "dialogs/touch_FolderFiles.h"
#include "dialogs/touch_Message.h"
#include "dialogs/touch_MultiOptions.h"
#include "dialogs/touch_PlayPauseStop.h"
#include "dialogs/touch_RepeatMode.h"
#include "dialogs/touch_TwoOptions.h"
#include "dialogs/touch_Volume.h"
#include "info/InformationScreen.h"
#include "photos/touch_ImageView.h"
#include "shell/MainScreen.h"
#include "video/GomX.h"

Screens::Screens() = default;

// Members die in reverse declaration order after this body, so main_, declared first, outlives the
// screens built with it as argument.
Screens::~Screens()
{
    frmTouchFolderFiles = nullptr;
    frmMultiOptions = nullptr;
    frmTouchImageViewer = nullptr;
    frmGomX = nullptr;
    frmTouchVolume = nullptr;
    frm2Options = nullptr;
    frmTouchMsg = nullptr;
    frmTouchPlayPauseStop = nullptr;
    frmRepeatMode = nullptr;
    frmInformation = nullptr;
    frmConfig = nullptr;
    frmSelectFont = nullptr;
}

void Screens::Create()
{
    main_ = std::make_unique<TfrmKivora>();
    folderFiles_ = std::make_unique<TfrmTouchFolderFiles>();
    frmTouchFolderFiles = folderFiles_.get();
    multiOptions_ = std::make_unique<TfrmMultiOptions>();
    frmMultiOptions = multiOptions_.get();
    imageViewer_ = std::make_unique<TfrmTouchImageViewer>();
    frmTouchImageViewer = imageViewer_.get();
    video_ = std::make_unique<TfrmGomX>();
    frmGomX = video_.get();
    touchVolume_ = std::make_unique<TfrmTouchVolume>();
    frmTouchVolume = touchVolume_.get();
    twoOptions_ = std::make_unique<Tfrm2Options>();
    frm2Options = twoOptions_.get();
    touchMsg_ = std::make_unique<TfrmTouchMsg>();
    frmTouchMsg = touchMsg_.get();
    playPauseStop_ = std::make_unique<TfrmTouchPlayPauseStop>();
    frmTouchPlayPauseStop = playPauseStop_.get();
    // main_ must exist by this point; this screen and two below are built with it as argument.
    config_ = std::make_unique<TfrmConfig>(main_.get());
    frmConfig = config_.get();
    repeatMode_ = std::make_unique<TfrmRepeatMode>(main_.get());
    frmRepeatMode = repeatMode_.get();
    information_ = std::make_unique<TfrmInformation>();
    frmInformation = information_.get();
    selectFont_ = std::make_unique<TfrmSelectFont>(main_.get());
    frmSelectFont = selectFont_.get();
}

// Needs Create first, since main_ is empty until then.
void Screens::Start()
{
    // The first activation places the window before anything is painted.
    main_->FormActivate();
    // Activation comes after FormActivate so the window takes focus only once it has been placed.
    main_->activateWindow();
}
