#pragma once
#include "photos/PhotoList.h"
#include "photos/PhotoSource.h"
#include "photos/loading/PhotoLookAhead.h"
#include "toolkit/Form.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <set>
#include <vector>

class QLabel;
class QTimer;

namespace photos {
class SkipNotice;
class TTransitionView;
}

// What the caller puts in before showing the photo viewer.
struct TTouchImageViewerType {
    QString ViewPath;               // the picture (mode 1) or the folder (mode 2)
    std::int32_t ViewMode;          // 1 one picture, 2 a folder, else the list of the last showing
    QString FontName;               // of the "no pictures" text
    std::int32_t FontSize;
    std::uint32_t FontColor;        // 0x00BBGGRR
    std::uint32_t MenuColor;        // window colour, around and behind the photos
    std::int32_t Alpha;             // 254 or less blends the window, 255 or more does not
    std::int32_t PhotoInterval;     // seconds between slides
    std::int32_t PhotoRepeatMode;   // 1 no automatic advance, 2 in order, 3 shuffled
    std::int32_t PhotoSlideEffect;  // non-zero: a random transition per photo
    std::int32_t OriginalSizePhoto; // non-zero: own size, shrunk to fit; zero: stretched
    std::int32_t MonitorLeft;       // left edge + 1 of the photo monitor
};
extern TTouchImageViewerType ImageViewer;

// The viewer's state; it outlives a showing.
extern std::vector<photos::TPhotoEntry> PhotoList;
extern std::int32_t PhotoIndex;
extern std::int32_t PhotoLast;        // count - 1 after a folder listing, 0 otherwise
extern std::int32_t SlideShowRunning; // -1 while the slide show advances by itself, 0 paused

// Shows photos full screen on the photo monitor: one picture, or a folder as
// a slide show with a transition between photos. Photos are decoded to the
// size they are shown at, the next one on a worker thread meanwhile. A
// photo that cannot be shown is passed over with a short notice that fades
// by itself; when none can be shown, the viewer says there are no pictures.
class TfrmTouchImageViewer : public toolkit::Form {
    Q_OBJECT
public:
    explicit TfrmTouchImageViewer(QWidget* parent = nullptr);
    ~TfrmTouchImageViewer() override;

    void FormCreate();
    void FormActivate() override;
    void FormKeyDown(int& key, Qt::KeyboardModifiers shift) override;
    void Timer1Timer();

    // False when the photo could not be decoded (the skip notice says so and
    // the picture on display stays).
    bool ShowPhoto(int index);
    void NextPhoto();
    void PreviousPhoto();

    photos::TTransitionView* TransitionView1;
    QLabel* lbEmptyImage;
    QTimer* Timer1;
    photos::SkipNotice* lbSkipped;

    // The decoded photos and the look-ahead; benchmarks and tests look in.
    photos::PhotoLookAhead& LookAhead() { return lookAhead_; }
    photos::PhotoRequest Request() const { return request_; }

protected:
    void hideEvent(QHideEvent* e) override;

private:
    void BuildList();
    void ChooseEffect();
    int DrawShuffled();
    void LookAheadFromHere();
    bool Present(int index);
    // Present(index), or else the first photo after it, stepping in the
    // direction (+1 or -1), that can be shown; when none can, the screen
    // of a folder without pictures.
    bool PresentOrSkip(int index, int direction);
    void ShowNoPictures();
    bool NothingShowable() const;
    void ToggleSlideShow();
    void ShowPlayPause(int state);
    void CloseViewer();

    photos::PhotoLookAhead lookAhead_ { &photos::DecodePhotoAt };
    photos::PhotoRequest request_;
    std::optional<int> nextShuffled_; // drawn ahead so that its photo can be decoded ahead
    unsigned presented_ = 0;          // counts photos put up; a nested one wins
    bool laidOut_ = false;            // this showing has been set up
    std::set<int> unshowable_;        // photos of the list that failed to decode
};

extern TfrmTouchImageViewer* frmTouchImageViewer;
