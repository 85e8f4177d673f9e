#pragma once
#include "dialogs/FolderListing.h"
#include "toolkit/EffectLabel.h"
#include "toolkit/Form.h"

#include <QString>
#include <QStringList>

#include <cstdint>

class QListView;

namespace dialogs {
class FolderListModel;
}

// The full-screen list from which the user picks a file, a folder or a radio
// channel. The caller fills FolderFiles, hides the form with alpha 0, shows
// it modally and reads Chosen and the result fields afterwards.
struct TTouchFolderFilesType {
    QString FontName;
    std::int32_t FontSize = 30;
    std::uint32_t FontColor = 0xFFFFFF; // 0x00BBGGRR
    std::uint32_t MenuColor = 0;        // 0x00BBGGRR
    std::int32_t Alpha = 255;           // 255 or more: opaque
    QString Title;
    std::int32_t FileFilter = 0; // 0 all files, 1 video, 2 audio, 3 image; other values list none
    bool Chosen = false;
    QString StartFolder; // modes 1 and 2
    QString ListFile;    // mode 3: the channel list
    bool ShowFolders = true;
    std::int32_t BrowseMode = 1;    // 1 a file, 2 a folder, 3 a channel
    std::int32_t AskBackground = 0; // 1: preselect CurrentFile, confirm an image before choosing it
    QString CurrentFile;
    QString ResultPath; // the file (mode 1) or folder (mode 2); a folder ends in '/'
    QString ResultExt;  // the file's extension with its dot, as written (mode 1)
    QString ResultName; // mode 3: the channel name
    QString ResultUrl;  // mode 3: the channel URL
    std::int32_t MonitorLeft = 0; // these three place the background question
    std::int32_t MonitorWidth = 0;
    std::int32_t MonitorHeight = 0;
};

extern TTouchFolderFilesType FolderFiles;
// The row (0-based) each folder listing selects.
extern std::int32_t FolderFilesIndex;

class TfrmTouchFolderFiles : public toolkit::Form {
    Q_OBJECT
public:
    explicit TfrmTouchFolderFiles(QWidget* parent = nullptr);
    ~TfrmTouchFolderFiles() override;

    void FormCreate();
    void FormActivate() override;
    void FormKeyDown(int& key, Qt::KeyboardModifiers shift) override;

    // The operations behind the keys, public for callers and tests.
    void ListFolder(const QString& folder);
    void ListDrives();
    // The channel list; a list that is there but cannot be read (not a
    // plain file, too large) shows as empty with a line saying so.
    void LoadChannelList();
    void SelectRow(int row);

    // The volumes offered as drives; MountedVolumes() unless replaced (tests).
    static QStringList (*Volumes)();

    // What shows in place of an empty list.
    static QString EmptyText();
    static QString CannotReadListText();

    // What the list holds now, and the row selected (-1 none).
    const std::vector<dialogs::FolderRow>& Rows() const;
    int SelectedRow() const;
    // Rows a page of the list shows.
    int RowsPerPage() const;

    QListView* ListView1;
    toolkit::TsLabelFX* lbTitle;
    toolkit::TsLabelFX* lbEnter;
    toolkit::TsLabelFX* lbEnterDescript;
    toolkit::TsLabelFX* lbArrow;
    toolkit::TsLabelFX* lbMove;
    toolkit::TsLabelFX* lbESC;
    toolkit::TsLabelFX* lbESCDescript;
    toolkit::TsLabelFX* lbEmpty;

protected:
    void hideEvent(QHideEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void ListFolderNative(const QByteArray& folder);
    void SetRows(std::vector<dialogs::FolderRow> rows);
    void ShowListOrEmpty();
    void SetEmptyText(const QString& caption);
    void LayOut();
    bool IsVolumeRoot(const QByteArray& folder) const;
    void OpenEntry(int row);
    void GoUp(int row);
    void EnterFolder(int row);
    bool AskBackgroundFor(int row);
    void ChooseListEntry(int row);
    void ChooseFile(int row);
    void ChooseFolder(const QString& folder);
    QByteArray TargetOf(int row) const;

    dialogs::FolderListModel* model_;
    // The folder listed last, as the file system names it, with its '/'.
    QByteArray folder_;
    // FormActivate runs again when the background question closes; the
    // showing is laid out and listed only once.
    bool laidOut_ = false;
};

extern TfrmTouchFolderFiles* frmTouchFolderFiles;
