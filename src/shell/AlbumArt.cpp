// Album art and the per-song background of music mode.
#include "shell/MainScreen.h"

#include "audio/engine/WMIn.h"
#include "audio/music/Cover.h"
#include "audio/music/MusicLayout.h"
#include "audio/music/PlayOrder.h"
#include "base/Random.h"
#include "settings/Settings.h"
#include "shell/MainScreenLayout.h"
#include "shell/ShellState.h"
#include "toolkit/PictureFile.h"

#include <QFileInfo>

namespace {

// The reflection of the small cover shows the whole cover: a large one is
// scaled down to the cover's square, not cut to its corner.
QImage SmallCover(const QImage& cover)
{
    const int side = music::SmallCoverSide;
    if (cover.width() <= side && cover.height() <= side)
        return cover;
    return cover.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

bool SmallCoverMode(int mode) { return mode == 3 || mode == 4; }

} // namespace

void TfrmKivora::LayoutAlbumArt()
{
    for (QWidget* w : std::initializer_list<QWidget*> { imgBack, imgMusic, imgAlbumArt, AdvReflectionImage1 })
        w->hide();
    const bool reflection = IsOn(Settings.Reflection);
    if (!IsOn(Settings.ShowAlbumArt)) {
        imgBack->show();
        imgMusic->show();
    } else {
        const int mode = Settings.AlbumArtMode;
        const QSize screen = size();
        // The music strip's height, whatever the radio last made of imgBlock.
        const int stripHeight = shell::TransportStrip(width(), height(), imgPlay->height()).height();
        if (mode == 1) {
            imgAlbumArt->SetAutoSize(false);
            imgAlbumArt->SetFit({ .stretch = true, .proportional = true, .center = true });
            imgAlbumArt->setGeometry(pnBackimg->rect());
            imgAlbumArt->show();
        } else if (mode == 2 || SmallCoverMode(mode)) {
            if (mode == 2) {
                // Unscaled and centred, whatever mode laid the cover out before.
                imgAlbumArt->SetFit({ .proportional = true, .center = true });
                imgAlbumArt->SetAutoSize(true);
                imgAlbumArt->move(music::CentredOnScreen(screen, imgAlbumArt->size()));
                AdvReflectionImage1->SetAutoSize(true);
                AdvReflectionImage1->move(music::CentredOnScreen(screen, AdvReflectionImage1->size()));
            } else {
                imgAlbumArt->SetAutoSize(false);
                imgAlbumArt->SetFit({ .stretch = true, .proportional = true, .center = true });
                imgAlbumArt->setGeometry(music::SmallCoverRect(mode, screen, stripHeight));
                AdvReflectionImage1->SetAutoSize(false);
                AdvReflectionImage1->setGeometry(music::SmallReflectionRect(mode, screen, stripHeight));
            }
            if (reflection) {
                imgAlbumArt->hide();
                AdvReflectionImage1->show();
            } else {
                imgAlbumArt->show();
                AdvReflectionImage1->Clear();
                AdvReflectionImage1->hide();
            }
            if (SmallCoverMode(mode))
                imgBack->show();
        }
    }
    if (IsOn(Settings.ShowFolderBackground))
        imgBack->show();
    sLabelFXAudioFile->move(40, sLabelFXAudioFile->y());
}

void TfrmKivora::RelayoutAlbumArt()
{
    LayoutAlbumArt();
    if (!IsOn(Settings.ShowAlbumArt) || CurrentTrack < 0 || CurrentTrack >= ListView1.Count())
        return;
    const TPlayListRow& row = ListView1.Row(CurrentTrack);
    const music::TrackInput input = music::InputFor(row.Ext);
    if (input == music::TrackInput::Mp3)
        imgMusic->setVisible(!LoadAlbumArt(row.Path));
    else if (input == music::TrackInput::Ffmpeg)
        imgMusic->setVisible(!ShowAlbumArtImage(music::DecodeCover(WMIn1->AttachedPicture())));
}

bool TfrmKivora::LoadAlbumArt(const QString& path)
{
    QImage cover;
    const music::CoverResult result = music::ReadCover(path, cover);
    return ShowAlbumArtImage(result == music::CoverResult::Loaded ? cover : QImage());
}

bool TfrmKivora::ShowAlbumArtImage(const QImage& cover)
{
    imgAlbumArt->Clear();
    AdvReflectionImage1->Clear();
    AdvReflectionImage1->hide();
    if (cover.isNull())
        return false;
    const int mode = Settings.AlbumArtMode;
    imgAlbumArt->SetPicture(cover);
    if (mode == 2)
        imgAlbumArt->move(music::CentredOnScreen(size(), imgAlbumArt->size()));
    // The mirrored cover belongs to the modes that lay it out; in mode 1 the
    // cover fills the screen and has no place for one.
    if (IsOn(Settings.Reflection) && (mode == 2 || SmallCoverMode(mode))) {
        AdvReflectionImage1->SetPicture(mode == 2 ? cover : SmallCover(cover));
        if (mode == 2)
            AdvReflectionImage1->move(music::CentredOnScreen(size(), AdvReflectionImage1->size()));
        AdvReflectionImage1->show();
    } else if (ScreenMode == 2 && mode >= 1 && mode <= 4) {
        // Back after a WAV or WMA song had hidden it.
        imgAlbumArt->show();
    }
    return true;
}

void TfrmKivora::ShowFolderBackgroundImage()
{
    imgMusic->hide();
    if (BackgroundCount == 0)
        return;
    const int row = music::BackgroundDraw(BackgroundCount, base::Reseed);
    if (row < 0 || row >= ListViewBackground.Count())
        return;
    // A photo far larger than the screen is decoded at screen size.
    const QImage picture = toolkit::ReadPictureFile(ListViewBackground.Row(row).Path, size());
    // A picture deleted or damaged since the scan leaves the last one up.
    if (!picture.isNull())
        imgBack->SetPicture(picture);
}
