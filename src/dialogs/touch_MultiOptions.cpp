/*
 * Shows a menu of up to MaxOptions rows, numbered from 1 (index 0 of each array is unused).
 * FormActivate reads MultiOps and MultiOpsCount and sizes every row to the longest option. It lays
 * the rows out, colours them, shows the first MultiOpsCount and highlights MultiOpsIndex.
 * MultiOpsCurrent holds the highlighted row, which is the one shape with a white brush. Arrow keys
 * step it past blank rows. Enter or a mouse release chooses it, setting MultiOpsResult to -1 and
 * MultiOpsIndex to the row. Escape cancels with MultiOpsResult 0.
 */
#include "dialogs/touch_MultiOptions.h"

#include "dialogs/DialogStyle.h"
#include "platform/VirtualKeys.h"
#include "toolkit/Colors.h"

TMultiOps MultiOps;
std::int32_t MultiOpsCount = 0;
std::int32_t MultiOpsResult = 0;
// With the default of 1, the first row is highlighted if the caller sets no index.
std::int32_t MultiOpsIndex = 1;
std::int32_t MultiOpsCurrent = 1;
TfrmMultiOptions* frmMultiOptions = nullptr;

using dialogs::MaxOptions;

TfrmMultiOptions::TfrmMultiOptions(QWidget* parent) : Form(parent)
{
    setWindowTitle(QString::fromUtf8("선택하세요"));
    resize(300, 474);
    shpBack = new toolkit::TShape(toolkit::TShape::Kind::Rectangle, this);
    for (int i = 1; i <= MaxOptions; ++i) {
        shp[i] = new toolkit::TShape(toolkit::TShape::Kind::RoundRect, this);
        shp[i]->hide();
    }
    for (int i = 1; i <= MaxOptions; ++i) {
        sLabelFX[i] = dialogs::MakeOptionLabel(this);
        sLabelFX[i]->hide();
        // The lambda captures the row number, so one handler serves every row.
        connect(sLabelFX[i], &toolkit::TsLabelFX::MouseDown, this, [this, i] { sLabelFXMouseDown(i); });
        connect(sLabelFX[i], &toolkit::TsLabelFX::MouseUp, this, [this, i] { sLabelFXMouseUp(i); });
    }
    sLabelFXTitle = dialogs::MakeTitleLabel(this);
    sLabelFXTitle->move(0, dialogs::MultiOptionsTitleTop);
}

void TfrmMultiOptions::FormActivate()
{
    const int n = MultiOpsCount;
    for (int i = 1; i <= MaxOptions; ++i) {
        shp[i]->hide();
        sLabelFX[i]->hide();
    }

    // The longest option sizes every row.
    const int longest = dialogs::LongestOption(MultiOps.Options, n);
    dialogs::SetDialogFont(*sLabelFX[1], MultiOps.FontName, MultiOps.FontSize);
    sLabelFX[1]->SetCaption(MultiOps.Options[longest]);
    const QSize longestSize = sLabelFX[1]->size();
    // All ten labels get captions, but the rows past n stay hidden.
    for (int i = 1; i <= MaxOptions; ++i) {
        sLabelFX[i]->SetCaption(MultiOps.Options[i]);
        dialogs::SetDialogFont(*sLabelFX[i], MultiOps.FontName, MultiOps.FontSize);
    }

    // Park the form below the monitor while it changes size.
    move(x(), MultiOps.MonitorHeight + 1);
    // The title is updated only after this call, so a title whose height changes places these rows
    // by the previous height.
    const auto g = dialogs::LayoutMultiOptions(n, longestSize, previousTitleHeight_, MultiOps.MonitorLeft,
                                               MultiOps.MonitorWidth, MultiOps.MonitorHeight);
    resize(g.form);
    move(g.formPos);
    shpBack->setGeometry(rect());

    for (int k = 1; k <= MaxOptions; ++k) {
        const QRect row(QPoint(g.rowLeft, g.rowTop[k]), g.row);
        shp[k]->setGeometry(row);
        sLabelFX[k]->move(dialogs::CenterLabel(row, sLabelFX[k]->size()));
    }

    sLabelFXTitle->SetCaption(MultiOps.Title);
    setWindowTitle(MultiOps.Title);
    // The title is ten points smaller than the options, so a FontSize of 30 gives 20.
    dialogs::SetDialogFont(*sLabelFXTitle, MultiOps.FontName, MultiOps.FontSize - 10);
    sLabelFXTitle->move(dialogs::MultiOptionsTitleLeft(width(), sLabelFXTitle->width()), dialogs::MultiOptionsTitleTop);
    previousTitleHeight_ = sLabelFXTitle->height();

    const QColor menu = toolkit::FromColorRef(MultiOps.MenuColor);
    dialogs::SetFormColor(*this, menu);
    shpBack->SetBrushColor(menu);
    // This clears the previous showing's white row before the form appears.
    ClearHighlights();

    if (n >= 1 && n <= MaxOptions) {
        for (int i = 1; i <= n; ++i) {
            shp[i]->show();
            sLabelFX[i]->show();
        }
    }

    dialogs::ApplyAlpha(*this, MultiOps.Alpha);
    show();
    // If the first row's caption is blank, Highlight returns early. MultiOpsCurrent still names
    // that row, but no row shows white.
    MultiOpsCurrent = MultiOpsIndex;
    Highlight(MultiOpsCurrent);
}

void TfrmMultiOptions::ClearHighlights()
{
    const QColor menu = toolkit::FromColorRef(MultiOps.MenuColor);
    for (int i = 1; i <= MaxOptions; ++i) {
        shp[i]->SetBrushColor(menu);
        shp[i]->SetPenColor(menu);
    }
}

void TfrmMultiOptions::Highlight(int row)
{
    // A row outside 1..MaxOptions clears every highlight and still becomes current; a blank row in
    // range changes nothing.
    const bool inRange = row >= 1 && row <= MaxOptions;
    if (inRange && sLabelFX[row]->Caption().isEmpty())
        return;
    ClearHighlights();
    if (inRange)
        shp[row]->SetBrushColor(Qt::white);
    MultiOpsCurrent = row;
}

void TfrmMultiOptions::Choose()
{
    MultiOpsResult = -1;
    MultiOpsIndex = MultiOpsCurrent;
    Close();
}

void TfrmMultiOptions::Cancel()
{
    MultiOpsResult = 0;
    Close();
}

void TfrmMultiOptions::FormKeyDown(int& key, Qt::KeyboardModifiers)
{
    switch (key) {
    case vk::Return: Choose(); break;
    case vk::Escape: Cancel(); break;
    case vk::Up:
    case vk::Down: {
        // blank[0] stays false and is not read as a row.
        std::array<bool, MaxOptions + 1> blank {};
        for (int i = 1; i <= MaxOptions; ++i)
            blank[i] = sLabelFX[i]->Caption().isEmpty();
        MultiOpsCurrent = dialogs::StepHighlight(MultiOpsCurrent, key == vk::Up ? -1 : 1, MultiOpsCount, blank);
        Highlight(MultiOpsCurrent);
        break;
    }
    default: return;
    }
    // Only handled keys are zeroed; the default case returns before this, so other keys pass on.
    key = 0;
}

void TfrmMultiOptions::sLabelFXMouseDown(int row) { Highlight(row); }

void TfrmMultiOptions::sLabelFXMouseUp(int row)
{
    // Releasing on a blank row does nothing, and the press before it has already left the
    // highlight unchanged.
    if (!sLabelFX[row]->Caption().isEmpty())
        Choose();
}
