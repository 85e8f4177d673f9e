#pragma once
#include "dialogs/FolderListing.h"
#include "dialogs/ServerRows.h"
#include "upnp/MediaServers.h"
#include "upnp/ServerEntries.h"
#include "toolkit/EffectLabel.h"
#include "toolkit/Form.h"

#include <QPointer>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

class QListView;

namespace upnp {
struct BrowseResult;
class MediaServers;
}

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
    // Modes 1 and 2: a folder of a media server to start in instead of StartFolder.
    std::optional<dialogs::ServerPlace> StartServerPlace;
    // Set with Chosen when the choice lies on a media server: the folder
    // chosen (mode 2) or the one holding the file (mode 1; ResultPath is
    // then the file's address and ResultServerEntry what the server says of it).
    std::optional<dialogs::ServerPlace> ResultServerPlace;
    std::optional<upnp::ServerEntry> ResultServerEntry;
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
    // Lists a folder of a media server once the server has answered; until
    // then the rows shown stay and keep answering keys.
    void ListServer(const dialogs::ServerPlace& place);
    // A listing of a media server is under way.
    bool Browsing() const { return browsing_; }
    // The media server folder listed now, if the browser is on one.
    const std::optional<dialogs::ServerPlace>& ServerPlace() const { return server_; }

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
    void ServerListed(std::uint64_t turn, const dialogs::ServerPlace& place, const upnp::BrowseResult& result);
    dialogs::ServerPlace ServerRoot(const dialogs::FolderRow& row) const;
    dialogs::ServerPlace ServerChild(const dialogs::FolderRow& row) const;
    void AppendServerRows(std::vector<dialogs::FolderRow>& rows) const;
    void ChooseServerFile(int row);
    void ChooseServerFolder(const dialogs::ServerPlace& place);

    dialogs::FolderListModel* model_;
    // The folder listed last, as the file system names it, with its '/'.
    QByteArray folder_;
    // FormActivate runs again when the background question closes; the
    // showing is laid out and listed only once.
    bool laidOut_ = false;
    // Set while the browser is on a media server; folder_ is then empty.
    std::optional<dialogs::ServerPlace> server_;
    std::vector<upnp::ServerEntry> serverEntries_;
    // Each listing of a server gets a turn; an answer of an earlier turn (a
    // later key asked for another folder, or the browser closed) is dropped.
    std::uint64_t browseTurn_ = 0;
    bool browsing_ = false;
    // The server list whose changes refresh the drive rows.
    QPointer<upnp::MediaServers> watchedServers_;
    QMetaObject::Connection serversWatch_;
};

extern TfrmTouchFolderFiles* frmTouchFolderFiles;
