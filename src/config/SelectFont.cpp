/*
 * A modal font chooser that trades its result with the caller through three globals. The caller
 * seeds the face and size, the window selects them on its first activation in each showing, and
 * the select button writes them back. A family list and a size list drive a preview label whose
 * font this window sets itself. Each showing rescales the fixed design layout to the owner's
 * monitor, restyles the focus frame and centres the window. Left and Right move focus along the
 * four controls, and Enter or Escape ends the dialog.
 */
#include "config/SelectFont.h"

#include "config/ConfigValues.h"
#include "config/FocusFrame.h"
#include "config/RemoteStyle.h"
#include "config/ScaledLayout.h"
#include "config/ScreenScale.h"
#include "config/WindowPlacement.h"
#include "platform/VirtualKeys.h"
#include "settings/Settings.h"
#include "toolkit/Colors.h"

#include <QApplication>

#include <QFontDatabase>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include <algorithm>
#include <array>

// True only after the select button; cancel, Escape and BrowserBack set it false.
bool FontSelected = false;
QString FontSelName;
QString FontSelSize;
TfrmSelectFont* frmSelectFont = nullptr;

TfrmSelectFont::TfrmSelectFont(QWidget* mainScreen, QWidget* parent) : Form(parent), mainScreen_(mainScreen)
{
    // An ordinary dialog: a title bar without buttons, fixed size.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(QString::fromUtf8("글꼴 선택"));
    // ScaleWindow records this size as the design size on the first showing and scales from it on
    // every later one.
    setFixedSize(634, 354);
    QFont text(QString::fromUtf8("맑은 고딕"));
    // Controls that inherit this font get this pixel size recorded as their design text size when
    // the window is first scaled.
    text.setPixelSize(config::SmallestDesignTextPx);
    setFont(text);

    sFontListBox1 = new QListWidget(this);
    sFontListBox1->setGeometry(12, 12, 220, 330);
    ListBox1 = new QListWidget(this);
    ListBox1->setGeometry(240, 12, 60, 330);
    ListBox1->addItems(config::FontSizeItems());
    // Item views take the platform's own list font unless given the window's.
    sFontListBox1->setFont(font());
    // Without this, the explicit-font test in ScaleFont would not pick up the window's design size
    // for these lists.
    ListBox1->setFont(font());

    lbSample = new QLabel(this);
    lbSample->setGeometry(312, 12, 309, 284);
    lbSample->setWordWrap(true);
    lbSample->setAlignment(Qt::AlignCenter);
    lbSample->setFrameShape(QFrame::StyledPanel);
    lbSample->setAutoFillBackground(true);
    lbSample->setBackgroundRole(QPalette::Base);
    lbSample->setText(QString::fromUtf8("나리온\nVersion 1.0\n2011"));
    // The preview shows the chosen size itself, enlarged with the window.
    config::KeepOwnFont(*lbSample);

    btnSelect = new QPushButton(QString::fromUtf8("선택"), this);
    QFont bold = btnSelect->font();
    bold.setBold(true);
    btnSelect->setFont(bold);
    btnSelect->setGeometry(392, 308, 110, 34);
    btnCancel = new QPushButton(QString::fromUtf8("취소"), this);
    btnCancel->setGeometry(511, 308, 110, 34);

    // Row changes from the keyboard or from setCurrentRow refresh the preview too, not only
    // clicks.
    connect(sFontListBox1, &QListWidget::itemClicked, this, [this] { sFontListBox1Click(); });
    connect(sFontListBox1, &QListWidget::currentRowChanged, this, [this] { sFontListBox1Click(); });
    connect(ListBox1, &QListWidget::itemClicked, this, [this] { ListBox1Click(); });
    connect(ListBox1, &QListWidget::currentRowChanged, this, [this] { ListBox1Click(); });
    focusFrame_ = new config::FocusFrame(this);
    // Focus changes anywhere in the application move the frame. FocusedPart gives null when none
    // of the four controls has focus.
    connect(qApp, &QApplication::focusChanged, this, [this] { focusFrame_->Follow(FocusedPart()); });
    connect(btnSelect, &QPushButton::clicked, this, &TfrmSelectFont::btnSelectClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmSelectFont::btnCancelClick);
}

void TfrmSelectFont::FillFamilies()
{
    QStringList families;
    for (const QString& family : QFontDatabase::families())
        if (!QFontDatabase::isPrivateFamily(family))
            families << family;
    sFontListBox1->clear();
    sFontListBox1->addItems(config::SortedFamilies(families));
}

void TfrmSelectFont::showEvent(QShowEvent* e)
{
    // The same enlargement as the settings screen it is opened from.
    scale_ = config::ScaleFor(config::MonitorAreaFor(mainScreen_).size());
    // The factor is recomputed on each showing, so an owner moved to another monitor gives a new
    // size, still scaled from the stored design values.
    config::ScaleWindow(*this, scale_);
    // The frame is at least 3 pixels wide, scaled with the window.
    focusFrame_->SetLook(config::FocusFrameColor(toolkit::FromColorRef(Settings.MenuColor), palette().color(QPalette::Window)),
                         config::FocusFrameWidth(scale_));
    config::CentreOver(*this, mainScreen_);
    Form::showEvent(e);
}

void TfrmSelectFont::hideEvent(QHideEvent* e)
{
    // Clearing the flag makes the next showing refill the families and reselect the stored face
    // and size.
    opened_ = false;
    Form::hideEvent(e);
}

void TfrmSelectFont::FormActivate()
{
    // Also called when the window becomes active again; the selection the
    // user made in this showing stays.
    if (opened_)
        return;
    opened_ = true;
    // Fonts installed while the program runs show at the next opening.
    FillFamilies();
    // The families are read back from the list as sorted, so the row found matches the displayed
    // order.
    QStringList families;
    for (int i = 0; i < sFontListBox1->count(); ++i)
        families << sFontListBox1->item(i)->text();
    sFontListBox1->setCurrentRow(config::RowOf(families, FontSelName, 0));
    ListBox1->setCurrentRow(config::RowOf(config::FontSizeItems(), FontSelSize, 0));
    // Called directly because setCurrentRow emits no signal when the row is already current.
    UpdateSample();
    sFontListBox1->setFocus();
    focusFrame_->Follow(sFontListBox1);
}

QWidget* TfrmSelectFont::FocusedPart() const
{
    QWidget* focused = focusWidget();
    for (QWidget* part : { static_cast<QWidget*>(sFontListBox1), static_cast<QWidget*>(ListBox1),
                           static_cast<QWidget*>(btnSelect), static_cast<QWidget*>(btnCancel) })
        if (focused == part)
            return part;
    return nullptr;
}

void TfrmSelectFont::FormKeyDown(int& key, Qt::KeyboardModifiers)
{
    const std::array<QWidget*, 4> parts { sFontListBox1, ListBox1, btnSelect, btnCancel };
    // at is parts.end() when focus lies outside the four controls.
    const auto at = std::find(parts.begin(), parts.end(), FocusedPart());
    switch (key) {
    case vk::Escape:
    case vk::BrowserBack: btnCancelClick(); break;
    case vk::Return:
        // Enter selects unless the cancel button has focus, including when focus is on a list.
        if (at != parts.end() && *at == btnCancel)
            btnCancelClick();
        else
            btnSelectClick();
        break;
    case vk::Left:
    case vk::Right: {
        const int step = key == vk::Right ? 1 : -1;
        // With no focused part, the keys count from the first list. Right from ListBox1 (index 1)
        // reaches btnSelect, and the clamp keeps Right on btnCancel and Left on the first list.
        const int from = at == parts.end() ? 0 : int(at - parts.begin());
        parts[std::size_t(std::clamp(from + step, 0, int(parts.size()) - 1))]->setFocus(Qt::OtherFocusReason);
        break;
    }
    // The key is left unchanged, so the focused list moves its own row.
    default: return; // Up and Down go to the list that has the focus
    }
    // Only keys handled above are zeroed.
    key = 0;
    focusFrame_->Follow(FocusedPart());
}

void TfrmSelectFont::UpdateSample()
{
    QFont face = lbSample->font();
    if (const QListWidgetItem* family = sFontListBox1->currentItem())
        face.setFamilies({ family->text() });
    if (const QListWidgetItem* size = ListBox1->currentItem())
        face.setPixelSize(config::Scaled(size->text().toInt() * 96 / 72, scale_));
    lbSample->setFont(face);
}

void TfrmSelectFont::sFontListBox1Click() { UpdateSample(); }

void TfrmSelectFont::ListBox1Click() { UpdateSample(); }

void TfrmSelectFont::btnSelectClick()
{
    // A list with no current item leaves that global at its previous text.
    FontSelected = true;
    if (const QListWidgetItem* family = sFontListBox1->currentItem())
        FontSelName = family->text();
    if (const QListWidgetItem* size = ListBox1->currentItem())
        FontSelSize = size->text();
    Close();
}

void TfrmSelectFont::btnCancelClick()
{
    FontSelected = false;
    Close();
}
