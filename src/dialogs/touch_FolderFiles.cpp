/*
 * Runs the full-screen browser that lists volumes, home media servers, folders, files or a channel
 * list, and returns the user's choice through the shared FolderFiles record. Callers fill
 * FolderFiles and show the form modally. FormActivate lays the form out once per showing and lists
 * the start place for the mode (1 files, 2 folders, 3 channels). Every listing replaces the
 * model's rows through SetRows and then selects a row, and FormKeyDown moves the selection or
 * opens, enters and leaves rows. Server listings answer later, so browseTurn_ counts listings and
 * a reply whose turn has passed is dropped.
 */
#include "dialogs/touch_FolderFiles.h"

#include "base/FileNames.h"
#include "base/UserFile.h"
#include "dialogs/DialogStyle.h"
#include "dialogs/FolderFilesLayout.h"
#include "dialogs/FolderListView.h"
#include "dialogs/TouchNotice.h"
#include "dialogs/touch_TwoOptions.h"
#include "platform/Drives.h"
#include "platform/Monitors.h"
#include "platform/VirtualKeys.h"
#include "settings/Settings.h"
#include "text/ShownText.h"
#include "toolkit/Colors.h"
#include "toolkit/Fonts.h"
#include "upnp/MediaServers.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QListView>
#include <QLoggingCategory>
#include <QScreen>
#include <QWindow>

#include <cerrno>
#include <utility>

using dialogs::FolderRow;
using dialogs::RowKind;

TTouchFolderFilesType FolderFiles;
// The row to select after a listing: ListFolderNative sets it to 0 or to the row of the current
// file, and ServerListed to the kept selection.
std::int32_t FolderFilesIndex = 0;
TfrmTouchFolderFiles* frmTouchFolderFiles = nullptr;

// Every volume lookup of the form goes through this pointer, which is set to MountedVolumes here.
QStringList (*TfrmTouchFolderFiles::Volumes)() = MountedVolumes;

namespace {

Q_LOGGING_CATEGORY(lcDialogs, "kivora.dialogs", QtWarningMsg)

constexpr int kTitlePixels = 34;
constexpr int kHintPixels = 28;
const QColor kKeyNameColor(255, 255, 128);

toolkit::TsLabelFX* MakeLabel(QWidget* parent, const char* caption, const QColor& color, int pixels)
{
    auto* label = new toolkit::TsLabelFX(parent);
    label->SetTextColor(color);
    label->SetShadowColor(QColor(0, 0, 0, 160));
    label->SetPixelSize(pixels);
    label->SetCaption(QString::fromUtf8(caption));
    return label;
}

QByteArray WithSlash(QByteArray folder)
{
    if (!folder.endsWith('/'))
        folder.append('/');
    return folder;
}

// A lone "/" survives: "/mnt//" becomes "/mnt", while "/" stays "/".
QByteArray WithoutSlash(QByteArray folder)
{
    while (folder.size() > 1 && folder.endsWith('/'))
        folder.chop(1);
    return folder;
}

// How far a moving key takes the selection.
int MoveStep(int key, int page, int count)
{
    switch (key) {
    case vk::Up: return -1;
    case vk::Down: return 1;
    case vk::Prior: return -page;
    case vk::Next: return page;
    case vk::Home: return -count;
    // Home steps back by the whole row count and End forward by it, and SteppedRow's stop at
    // either end lands them on the first and last rows. Any other key is treated as End.
    default: return count; // End
    }
}

} // namespace

TfrmTouchFolderFiles::TfrmTouchFolderFiles(QWidget* parent) : Form(parent)
{
    setWindowTitle(QString::fromUtf8("나리온"));
    resize(1280, 720);

    model_ = new dialogs::FolderListModel(this);
    // Uniform item sizes let the view take one row's size for all rows, and ScrollPerItem keeps
    // whole rows at the top.
    ListView1 = new QListView(this);
    ListView1->setModel(model_);
    ListView1->setItemDelegate(new dialogs::FolderRowDelegate(ListView1));
    ListView1->setFrameShape(QFrame::NoFrame);
    ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->setUniformItemSizes(true);
    ListView1->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    ListView1->setTextElideMode(Qt::ElideMiddle);
    ListView1->setAutoFillBackground(true);

    lbTitle = MakeLabel(this, "", Qt::white, kTitlePixels);
    lbEnter = MakeLabel(this, "ENTER", kKeyNameColor, kHintPixels);
    lbEnterDescript = MakeLabel(this, "선택", Qt::white, kHintPixels);
    lbArrow = MakeLabel(this, "화살표", kKeyNameColor, kHintPixels);
    lbMove = MakeLabel(this, "이동", Qt::white, kHintPixels);
    lbESC = MakeLabel(this, "ESC", kKeyNameColor, kHintPixels);
    lbESCDescript = MakeLabel(this, "취소", Qt::white, kHintPixels);
    lbEmpty = MakeLabel(this, "", Qt::white, 40);
    lbEmpty->SetCaption(EmptyText());
    // It stands in the middle, where the main screen's logo shows through a
    // see-through browser: a dark halo keeps it legible there.
    lbEmpty->SetShadowColor(QColor(0, 0, 0, 230));
    lbEmpty->SetGlowRadius(3);
    lbEmpty->hide();

    FormCreate();
}

TfrmTouchFolderFiles::~TfrmTouchFolderFiles() = default;

void TfrmTouchFolderFiles::FormCreate()
{
    // The first showing starts with the first row selected.
    FolderFilesIndex = 0;
    // The list never shows scroll bars: rows move with the keys only.
    ListView1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ListView1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void TfrmTouchFolderFiles::FormActivate()
{
    // laidOut_ lets the body run once per showing; hideEvent clears it, so each new showing
    // rereads FolderFiles and lists again.
    if (laidOut_)
        return;
    laidOut_ = true;

    // Full screen on the main screen's monitor.
    const QRect area = MonitorFor(Settings.StartScreen).Rect();
    // The native window must exist before its screen can be set, hence create() when there is no
    // handle yet.
    if (QScreen* screen = QGuiApplication::screenAt(area.center())) {
        if (!windowHandle())
            create();
        windowHandle()->setScreen(screen);
    }
    setGeometry(area);
    setWindowState(windowState() | Qt::WindowFullScreen);
    dialogs::ApplyAlpha(*this, FolderFiles.Alpha);

    switch (FolderFiles.BrowseMode) {
    case 1:
    case 2:
        // Taken once: a later showing by another caller starts where it says.
        if (FolderFiles.StartServerPlace)
            ListServer(*std::exchange(FolderFiles.StartServerPlace, std::nullopt));
        else
            ListFolder(FolderFiles.StartFolder);
        break;
    case 3: LoadChannelList(); break;
    default: break;
    }

    lbTitle->SetCaption(FolderFiles.Title);
    setWindowTitle(FolderFiles.Title);
    for (toolkit::TsLabelFX* label : { lbTitle, lbEnter, lbEnterDescript, lbArrow, lbMove, lbESC, lbESCDescript, lbEmpty })
        label->SetFontFace(FolderFiles.FontName);

    ListView1->setFont(toolkit::DialogFont(FolderFiles.FontName, FolderFiles.FontSize, false));
    static_cast<dialogs::FolderRowDelegate*>(ListView1->itemDelegate())->SetTextColor(toolkit::FromColorRef(FolderFiles.FontColor));
    const QColor menu = toolkit::FromColorRef(FolderFiles.MenuColor);
    QPalette pal = ListView1->palette();
    pal.setColor(QPalette::Base, menu);
    ListView1->setPalette(pal);
    dialogs::SetFormColor(*this, menu);

    LayOut();
    ShowListOrEmpty();
    if (!isVisible())
        show();
    // Only an index inside the rows is selected; one out of range leaves the list as the listing
    // left it.
    if (FolderFilesIndex >= 0 && FolderFilesIndex < int(Rows().size()))
        SelectRow(FolderFilesIndex);
    // A server found or gone while the drives show changes their rows.
    upnp::MediaServers* servers = upnp::HomeServers();
    // The connection is remade only when the server registry object itself changes, so repeated
    // showings do not stack handlers.
    if (servers != watchedServers_) {
        disconnect(serversWatch_);
        watchedServers_ = servers;
        if (servers)
            serversWatch_ = connect(servers, &upnp::MediaServers::ServersChanged, this, [this] {
                // The rows are rebuilt only while the drive list shows: no folder, no server
                // container, not channel mode and no browse under way. The selected index is kept
                // but clipped: with 5 rows, row 4 selected and one server gone, row 3 is selected.
                if (isVisible() && folder_.isEmpty() && !server_ && FolderFiles.BrowseMode != 3 && !browsing_) {
                    const int selected = std::max(0, SelectedRow());
                    ListDrives();
                    SelectRow(std::min(selected, int(Rows().size()) - 1));
                }
            });
    }
}

void TfrmTouchFolderFiles::hideEvent(QHideEvent* e)
{
    // Bumping browseTurn_ makes any server reply still under way be ignored once the browser is
    // hidden.
    laidOut_ = false;
    ++browseTurn_;
    browsing_ = false;
    setWindowState(windowState() & ~Qt::WindowFullScreen);
    Form::hideEvent(e);
}

void TfrmTouchFolderFiles::resizeEvent(QResizeEvent* e)
{
    LayOut();
    Form::resizeEvent(e);
}

void TfrmTouchFolderFiles::LayOut()
{
    const dialogs::FolderFilesLabels labels { lbTitle->size(), lbEnter->size(), lbEnterDescript->size(), lbArrow->size(),
                                              lbMove->size(), lbESC->size(), lbESCDescript->size(), lbEmpty->size() };
    // The layout depends on the labels' current sizes, so a caption change has to be followed by
    // LayOut, as SetEmptyText does.
    const auto g = dialogs::LayoutFolderFiles(size(), labels, dialogs::FolderRowHeight(ListView1->fontMetrics().height()));
    ListView1->setGeometry(g.list);
    lbTitle->move(g.title);
    lbEnter->move(g.enter);
    lbEnterDescript->move(g.enterDescript);
    lbArrow->move(g.arrow);
    lbMove->move(g.move);
    lbESC->move(g.esc);
    lbESCDescript->move(g.escDescript);
    lbEmpty->move(g.empty);
}

void TfrmTouchFolderFiles::ShowListOrEmpty()
{
    // An empty listing hides the list and shows the empty label, whose caption SetEmptyText has
    // set for that listing.
    const bool empty = Rows().empty();
    ListView1->setVisible(!empty);
    lbEmpty->setVisible(empty);
}

const std::vector<FolderRow>& TfrmTouchFolderFiles::Rows() const { return model_->Rows(); }

int TfrmTouchFolderFiles::SelectedRow() const
{
    const QModelIndex current = ListView1->currentIndex();
    // A current index that is not selected, as after clearSelection, counts as no selection (-1).
    return current.isValid() && ListView1->selectionModel()->isSelected(current) ? current.row() : -1;
}

int TfrmTouchFolderFiles::RowsPerPage() const
{
    const int rowHeight = dialogs::FolderRowHeight(ListView1->fontMetrics().height());
    // The whole rows that fit the viewport, at least 1: a 600-pixel viewport with 60-pixel rows
    // gives 10.
    return std::max(1, ListView1->viewport()->height() / rowHeight);
}

void TfrmTouchFolderFiles::SetRows(std::vector<FolderRow> rows)
{
    model_->SetRows(std::move(rows));
    // Whether the list or "no contents" shows follows every listing, so
    // that a folder found empty on the way does not leave a blank screen.
    if (laidOut_)
        ShowListOrEmpty();
}

bool TfrmTouchFolderFiles::IsVolumeRoot(const QByteArray& folder) const
{
    const QByteArray bare = WithoutSlash(folder);
    // The file-system root counts as a volume root without consulting the volume list; any other
    // folder must match a mounted volume once trailing slashes are removed from both.
    if (bare == "/")
        return true;
    const QStringList volumes = Volumes();
    return std::any_of(volumes.begin(), volumes.end(),
                       [&](const QString& v) { return WithoutSlash(base::NativeName(v)) == bare; });
}

void TfrmTouchFolderFiles::ListFolder(const QString& folder) { ListFolderNative(base::NativeName(folder)); }

void TfrmTouchFolderFiles::ListFolderNative(const QByteArray& nativeFolder)
{
    // An empty path, or a drive that is not ready, leaves the current listing and all state
    // untouched.
    if (nativeFolder.isEmpty() || !DriveReady(base::NameFromNative(nativeFolder)))
        return;
    const QByteArray folder = WithSlash(nativeFolder);
    FolderFilesIndex = 0;
    server_.reset();
    serverEntries_.clear();
    // Any server browse under way becomes stale, because a local folder is listed now.
    ++browseTurn_;
    browsing_ = false;

    dialogs::ListingOptions options;
    options.ShowFolders = FolderFiles.ShowFolders;
    options.ListFiles = FolderFiles.BrowseMode == 1;
    // There is no back row at a volume's root; from there GoUp returns to the drive list.
    options.BackEntry = !IsVolumeRoot(folder);
    options.FileFilter = FolderFiles.FileFilter;
    std::vector<FolderRow> rows;
    // A read failure leaves rows empty, so the empty caption shows instead of the old listing.
    dialogs::ReadFolderRows(folder, options, rows);
    dialogs::SortRows(rows);
    folder_ = folder;
    SetEmptyText(EmptyText());

    // When the background question is on, the row of the file in use, matched by its native file
    // name, becomes the one selected.
    if (FolderFiles.AskBackground == 1 && !FolderFiles.CurrentFile.isEmpty()) {
        const QByteArray current = base::NativeName(QFileInfo(FolderFiles.CurrentFile).fileName());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (rows[i].Kind == RowKind::File && rows[i].NativeName == current)
                FolderFilesIndex = int(i);
        }
    }
    SetRows(std::move(rows));
    SelectRow(FolderFilesIndex);
}

void TfrmTouchFolderFiles::ListDrives()
{
    std::vector<FolderRow> rows;
    // A drive row shows the volume's name in brackets, keeps the volume path as its second column,
    // and keeps the path's native bytes as its target.
    for (const QString& volume : Volumes())
        rows.push_back({ RowKind::Drive, dialogs::BracketedText(VolumeShownName(volume)), volume, base::NativeName(volume) });
    dialogs::SortRows(rows);
    // Server rows are added after sorting, so they follow the volumes in the order the registry
    // lists them.
    AppendServerRows(rows);
    folder_.clear();
    server_.reset();
    serverEntries_.clear();
    ++browseTurn_;
    browsing_ = false;
    SetEmptyText(EmptyText());
    SetRows(std::move(rows));
}

void TfrmTouchFolderFiles::LoadChannelList()
{
    // The list is read as every file from the user: a FIFO or a device
    // under its name, or a file far larger than any list, is refused at
    // once. A missing list is an empty one; one that cannot be read says so.
    const base::UserFileBytes read = base::ReadUserFile(FolderFiles.ListFile, base::MaxChannelListBytes);
    std::vector<FolderRow> rows;
    if (read.Ok())
        rows = dialogs::ParseChannelList(read.Bytes);
    // A list that does not exist (ENOENT on open) is treated as an empty list; any other refusal
    // is logged and shown through the empty caption.
    const bool missing = read.Refusal == base::FileRefusal::CannotOpen && read.Error == ENOENT;
    if (!read.Ok() && !missing)
        qCWarning(lcDialogs).noquote() << "cannot read the channel list" << FolderFiles.ListFile << ":" << read.Reason();
    SetEmptyText(read.Ok() || missing ? EmptyText() : CannotReadListText());
    dialogs::SortRows(rows);
    SetRows(std::move(rows));
}

QString TfrmTouchFolderFiles::EmptyText() { return QString::fromUtf8("내용이 없습니다"); }

QString TfrmTouchFolderFiles::CannotReadListText() { return QString::fromUtf8("채널 목록을 읽을 수 없습니다"); }

void TfrmTouchFolderFiles::SetEmptyText(const QString& caption)
{
    // An unchanged caption skips the relayout. A new caption needs one, because the label's size,
    // and with it its place, may change.
    if (lbEmpty->Caption() == caption)
        return;
    lbEmpty->SetCaption(caption);
    if (laidOut_)
        LayOut();
}

void TfrmTouchFolderFiles::SelectRow(int row)
{
    // A hidden list takes neither focus nor selection; focus is set before the empty check, so
    // even an empty list gets it.
    if (ListView1->isHidden())
        return;
    ListView1->setFocus();
    if (Rows().empty())
        return;
    const QModelIndex index = model_->index(row, 0);
    // A row outside the model clears the selection, after which SelectedRow answers -1.
    if (!index.isValid()) {
        ListView1->clearSelection();
        return;
    }
    ListView1->setCurrentIndex(index);
    ListView1->scrollTo(index);
}

QByteArray TfrmTouchFolderFiles::TargetOf(int row) const
{
    // row must be a valid index; callers pass SelectedRow only after checking that it is not -1.
    const FolderRow& r = Rows()[std::size_t(row)];
    switch (r.Kind) {
    // Back leads to the listed folder's parent, and Folder to the listed folder plus the raw name
    // and a slash: "/mnt/a/" and "b" give "/mnt/a/b/". A drive leads to its own path; other kinds
    // have no target.
    case RowKind::Back: return dialogs::NativeParent(folder_);
    case RowKind::Folder: return folder_ + r.NativeName + '/';
    case RowKind::Drive: return r.NativeName;
    default: return {};
    }
}

void TfrmTouchFolderFiles::OpenEntry(int row)
{
    const FolderRow& r = Rows()[std::size_t(row)];
    // The server branch handles a drive row carrying a server UDN, and every row while a server
    // container is listed.
    if (server_ || !r.Server.isEmpty()) {
        switch (r.Kind) {
        case RowKind::File: ChooseServerFile(row); return;
        case RowKind::Back: GoUp(row); return;
        case RowKind::Drive:
        case RowKind::Folder: {
            const dialogs::ServerPlace place = r.Kind == RowKind::Drive ? ServerRoot(r) : ServerChild(r);
            // In folder mode the server container itself is the choice; in file mode it is listed.
            if (FolderFiles.BrowseMode == 2)
                ChooseServerFolder(place);
            else
                ListServer(place);
            return;
        }
        default: return;
        }
    }
    if (r.Kind == RowKind::File) {
        ChooseFile(row);
        return;
    }
    if (r.Kind == RowKind::Channel)
        return;
    // A volume unmounted since the drive list was made: show the volumes there are now.
    if (r.Kind == RowKind::Drive && !Volumes().contains(r.Column2)) {
        ListDrives();
        SelectRow(0);
        return;
    }
    const QByteArray target = TargetOf(row);
    // Mode 1 lists the target and selects the row that listing chose; mode 2 returns the decoded
    // target folder as the choice.
    if (FolderFiles.BrowseMode == 1) {
        ListFolderNative(target);
        SelectRow(FolderFilesIndex);
    } else if (FolderFiles.BrowseMode == 2) {
        ChooseFolder(base::NameFromNative(target));
    }
}

void TfrmTouchFolderFiles::GoUp(int)
{
    // Inside a server, going up drops the last container id and title and lists the parent
    // container. At a server's root, or at a volume's root, it goes to the drive list.
    if (server_ && !server_->AtRoot()) {
        dialogs::ServerPlace parent = *server_;
        parent.ContainerIds.removeLast();
        parent.Titles.removeLast();
        ListServer(parent);
        return;
    }
    if (server_ || IsVolumeRoot(folder_))
        ListDrives();
    else
        ListFolderNative(dialogs::NativeParent(folder_));
    SelectRow(0);
}

void TfrmTouchFolderFiles::EnterFolder(int row)
{
    const FolderRow& r = Rows()[std::size_t(row)];
    // Only folders and drives can be entered; Right on a file or a channel does nothing.
    if (r.Kind != RowKind::Folder && r.Kind != RowKind::Drive)
        return;
    if (server_ || !r.Server.isEmpty()) {
        ListServer(r.Kind == RowKind::Drive ? ServerRoot(r) : ServerChild(r));
        return;
    }
    if (r.Kind == RowKind::Drive && !Volumes().contains(r.Column2))
        ListDrives();
    else
        ListFolderNative(TargetOf(row));
    SelectRow(0);
}

bool TfrmTouchFolderFiles::AskBackgroundFor(int row)
{
    if (!frm2Options)
        return false;
    const FolderRow& r = Rows()[std::size_t(row)];
    // An earlier "예" must not count for a question closed without an answer.
    TwoOps = {};
    TwoOps.Title = QString::fromUtf8("이 이미지로 배경을 바꿀까요?");
    TwoOps.ImageFile = base::NameFromNative(folder_ + r.NativeName);
    TwoOps.Option1 = QString::fromUtf8("예");
    TwoOps.Option2 = QString::fromUtf8("아니오");
    TwoOps.FontName = FolderFiles.FontName;
    TwoOps.FontSize = FolderFiles.FontSize;
    TwoOps.MenuColor = FolderFiles.MenuColor;
    TwoOps.Alpha = 230;
    TwoOps.MonitorLeft = FolderFiles.MonitorLeft;
    TwoOps.MonitorWidth = FolderFiles.MonitorWidth;
    TwoOps.MonitorHeight = FolderFiles.MonitorHeight;
    TwoOps.InitialOption = 2;
    frm2Options->hide();
    frm2Options->SetAlphaBlend(0);
    frm2Options->ShowModal();
    // Only an answered question with option 1 chosen counts as yes; closing it without an answer
    // is a no.
    return TwoOps.Answered != 0 && TwoOps.ChosenOption == 1;
}

void TfrmTouchFolderFiles::ChooseFile(int row)
{
    const FolderRow& r = Rows()[std::size_t(row)];
    // The name as the file system has it: a name that is not UTF-8 still opens.
    const QString name = base::NameFromNative(r.NativeName);
    // The result joins the listed folder's decoded path and the decoded name. ResultExt keeps the
    // dot: "clip.mp4" gives ".mp4", and a name without a dot gives an empty one.
    FolderFiles.ResultPath = base::NameFromNative(folder_) + name;
    FolderFiles.ResultServerPlace.reset();
    FolderFiles.ResultServerEntry.reset();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    FolderFiles.ResultExt = dot < 0 ? QString() : name.mid(dot);
    FolderFiles.Chosen = true;
    Close();
}

void TfrmTouchFolderFiles::ChooseFolder(const QString& folder)
{
    FolderFiles.ResultPath = folder;
    FolderFiles.ResultExt.clear();
    FolderFiles.ResultServerPlace.reset();
    FolderFiles.ResultServerEntry.reset();
    FolderFiles.Chosen = true;
    Close();
}

void TfrmTouchFolderFiles::ChooseListEntry(int row)
{
    const FolderRow& r = Rows()[std::size_t(row)];
    // A channel's result is its shown text and its URL; the path and the extension are cleared, so
    // that earlier values do not remain.
    FolderFiles.ResultPath.clear();
    FolderFiles.ResultExt.clear();
    FolderFiles.ResultName = r.Text;
    FolderFiles.ResultUrl = r.Column2;
    FolderFiles.Chosen = true;
    Close();
}

void TfrmTouchFolderFiles::FormKeyDown(int& key, Qt::KeyboardModifiers)
{
    // Escape closes without a choice, whatever is listed.
    if (key == vk::Escape) {
        FolderFiles.Chosen = false;
        Close();
        key = 0;
        return;
    }
    const int count = int(Rows().size());
    const int r = SelectedRow();
    switch (key) {
    // Example: with 25 rows, row 3 selected and 10 rows to a page, Page Down selects row 13 and
    // End selects row 24.
    case vk::Up:
    case vk::Down:
    case vk::Prior:
    case vk::Next:
    case vk::Home:
    case vk::End: {
        // Without a selected row the first key selects the first row.
        if (count > 0)
            SelectRow(r < 0 ? 0 : dialogs::SteppedRow(r, MoveStep(key, RowsPerPage(), count), count));
        break;
    }
    case vk::Return:
        if (r < 0)
            break;
        switch (FolderFiles.BrowseMode) {
        case 1:
            // In file mode with the background question on, a file opens only after a yes; folders
            // and other rows open directly.
            if (FolderFiles.AskBackground != 1 || Rows()[std::size_t(r)].Kind != RowKind::File || AskBackgroundFor(r))
                OpenEntry(r);
            break;
        case 2:
            // In folder mode, Enter on the back row goes up instead of choosing the parent folder.
            if (Rows()[std::size_t(r)].Kind == RowKind::Back)
                GoUp(r);
            else
                OpenEntry(r);
            break;
        case 3: ChooseListEntry(r); break;
        default: break;
        }
        break;
    case vk::Left:
        if (r < 0)
            break;
        switch (Rows()[std::size_t(r)].Kind) {
        // Left on a drive does nothing, since the drive list is the top.
        case RowKind::Drive: break;
        // A channel has no folder above it: the rows stay, the first is selected.
        case RowKind::Channel: SelectRow(0); break;
        default: GoUp(r); break;
        }
        break;
    case vk::Right:
        if (r < 0)
            break;
        if (Rows()[std::size_t(r)].Kind == RowKind::Back)
            GoUp(r);
        else
            EnterFolder(r);
        break;
    // Keys not handled here keep their code for further handling; handled ones are set to 0.
    default: return;
    }
    key = 0;
}

// --- media servers of the home network ---------------------------------------

void TfrmTouchFolderFiles::AppendServerRows(std::vector<FolderRow>& rows) const
{
    const upnp::MediaServers* servers = upnp::HomeServers();
    // Channel mode lists no servers, and without a server registry there are none to add.
    if (!servers || FolderFiles.BrowseMode == 3)
        return;
    for (const upnp::MediaServer& s : servers->Servers()) {
        // A server row has no second column and no native name; the UDN in Server is what marks it
        // as a server.
        FolderRow row { RowKind::Drive, dialogs::BracketedText(text::ShownText(s.FriendlyName)), {}, {} };
        row.Server = s.Udn;
        rows.push_back(std::move(row));
    }
}

dialogs::ServerPlace TfrmTouchFolderFiles::ServerRoot(const FolderRow& row) const
{
    dialogs::ServerPlace place;
    place.Udn = row.Server;
    if (const upnp::MediaServers* servers = upnp::HomeServers()) {
        if (const auto found = servers->Find(row.Server))
            place.ServerName = found->FriendlyName;
    }
    // The root container id is "0". The root has no title, so ShownName gives just the server's
    // name.
    place.ContainerIds = { QStringLiteral("0") };
    return place;
}

dialogs::ServerPlace TfrmTouchFolderFiles::ServerChild(const FolderRow& row) const
{
    // Outside any server, the child starts from an empty place.
    dialogs::ServerPlace place = server_.value_or(dialogs::ServerPlace {});
    place.ContainerIds.append(row.Column2);
    // The title as the server sent it, not the bracketed row text.
    QString title = row.Column2;
    // The title is looked up among the current entries by container id; when none matches, the id
    // itself is kept.
    for (const upnp::ServerEntry& e : serverEntries_) {
        if (e.Container && e.Id == row.Column2)
            title = e.Title;
    }
    place.Titles.append(title);
    return place;
}

void TfrmTouchFolderFiles::ListServer(const dialogs::ServerPlace& place)
{
    upnp::MediaServers* servers = upnp::HomeServers();
    if (!servers || !servers->Find(place.Udn)) {
        // The server went away since its row was made.
        ListDrives();
        SelectRow(0);
        return;
    }
    // The callback captures this turn. Any later listing, or hiding the form, bumps browseTurn_,
    // and this reply is then dropped.
    const std::uint64_t turn = ++browseTurn_;
    browsing_ = true;
    servers->Browse(
        place.Udn, place.ContainerId(),
        [this, turn, place](upnp::BrowseResult result) { ServerListed(turn, place, result); }, this);
}

void TfrmTouchFolderFiles::ServerListed(std::uint64_t turn, const dialogs::ServerPlace& place, const upnp::BrowseResult& result)
{
    if (turn != browseTurn_)
        return;
    // browsing_ stays true while a successful reply is still partial, which holds off the drive
    // refresh when servers change.
    browsing_ = !result.Complete && result.Ok;
    if (!result.Ok) {
        // The rows of before stay, so the user can go on from where they were.
        qCWarning(lcDialogs).noquote() << "media server" << place.ShownName() << "did not list:" << result.Error;
        dialogs::ShowTouchNotice(this, dialogs::ServerUnreachableText());
        return;
    }
    dialogs::ListingOptions options;
    options.ShowFolders = FolderFiles.ShowFolders;
    options.ListFiles = FolderFiles.BrowseMode == 1;
    // The server's root is its drive's root: Left goes back to the drives.
    options.BackEntry = !place.AtRoot();
    options.FileFilter = FolderFiles.FileFilter;
    // The whole of a folder whose first page shows already: the row the
    // user moved to stays selected.
    const bool completing = result.Complete && server_ && server_->ContainerIds == place.ContainerIds
        && server_->Udn == place.Udn && serverEntries_.size() < result.Entries.size();
    // Example: a first page gave 50 entries, and the complete reply for the same container gives
    // 400, so the user's selection is kept. A reply for another container starts at row 0.
    const int selected = completing ? std::max(0, SelectedRow()) : 0;
    folder_.clear();
    server_ = place;
    serverEntries_ = result.Entries;
    FolderFilesIndex = selected;
    SetEmptyText(EmptyText());
    SetRows(dialogs::ServerRows(serverEntries_, options));
    SelectRow(selected);
}

void TfrmTouchFolderFiles::ChooseServerFile(int row)
{
    const FolderRow& r = Rows()[std::size_t(row)];
    // A server file's result path is its URL; its entry is found again by matching the entry's id
    // to the row's native name.
    FolderFiles.ResultPath = r.Column2;
    FolderFiles.ResultServerPlace = server_;
    FolderFiles.ResultServerEntry.reset();
    for (const upnp::ServerEntry& e : serverEntries_) {
        if (!e.Container && e.Id.toUtf8() == r.NativeName)
            FolderFiles.ResultServerEntry = e;
    }
    const QString ext = FolderFiles.ResultServerEntry ? upnp::ExtensionOf(*FolderFiles.ResultServerEntry) : QString();
    // ExtensionOf gives no dot, so one is added: "mp3" becomes ".mp3".
    FolderFiles.ResultExt = ext.isEmpty() ? QString() : QStringLiteral(".") + ext;
    FolderFiles.Chosen = true;
    Close();
}

void TfrmTouchFolderFiles::ChooseServerFolder(const dialogs::ServerPlace& place)
{
    // A chosen server folder's path is its shown name, and the place itself goes into
    // ResultServerPlace.
    FolderFiles.ResultPath = place.ShownName();
    FolderFiles.ResultExt.clear();
    FolderFiles.ResultServerPlace = place;
    FolderFiles.ResultServerEntry.reset();
    FolderFiles.Chosen = true;
    Close();
}
