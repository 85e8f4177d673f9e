#pragma once
#include <memory>

class TfrmKivora;
class TfrmMultiOptions;
class TfrmTouchFolderFiles;
class TfrmTouchImageViewer;
class TfrmGomX;
class TfrmTouchVolume;
class Tfrm2Options;
class TfrmTouchMsg;
class TfrmTouchPlayPauseStop;
class TfrmRepeatMode;
class TfrmInformation;
class TfrmConfig;
class TfrmSelectFont;

// Every screen of the program, created once in a fixed order and kept for
// the whole run. The main screen comes first: its creation loads the
// settings that all the others read.
class Screens {
public:
    Screens();
    ~Screens();
    void Create();
    // Shows the main screen; its activation places it on the start monitor.
    void Start();

    TfrmKivora* Main() const { return main_.get(); }

private:
    std::unique_ptr<TfrmKivora> main_;
    std::unique_ptr<TfrmTouchFolderFiles> folderFiles_;
    std::unique_ptr<TfrmMultiOptions> multiOptions_;
    std::unique_ptr<TfrmTouchImageViewer> imageViewer_;
    std::unique_ptr<TfrmGomX> video_;
    std::unique_ptr<TfrmTouchVolume> touchVolume_;
    std::unique_ptr<Tfrm2Options> twoOptions_;
    std::unique_ptr<TfrmTouchMsg> touchMsg_;
    std::unique_ptr<TfrmTouchPlayPauseStop> playPauseStop_;
    std::unique_ptr<TfrmConfig> config_;
    std::unique_ptr<TfrmRepeatMode> repeatMode_;
    std::unique_ptr<TfrmInformation> information_;
    std::unique_ptr<TfrmSelectFont> selectFont_;
};
