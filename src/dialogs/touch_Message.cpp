/*
 * Shows a notice built from the TouchMsg record. The constructor makes the widgets once, and each
 * showing restyles them from the record through FormActivate. FormActivate colours the form and
 * button from MenuColor and sets the captions and fonts, then fills the reason label when Reason
 * is set. It then passes the label sizes to LayoutTouchMsg to place everything, applies the alpha
 * and shows the form. Enter, Escape or releasing the mouse on the button text closes it.
 */
#include "dialogs/touch_Message.h"

#include "dialogs/DialogLayout.h"
#include "dialogs/DialogStyle.h"
#include "platform/VirtualKeys.h"
#include "toolkit/Colors.h"

#include <QFontMetrics>
#include <QStringList>

TTouchMSG TouchMsg;
TfrmTouchMsg* frmTouchMsg = nullptr;

namespace {

// The button text's own size: a label 32 pixels high.
constexpr int kButtonTextPixels = 26;

} // namespace

TfrmTouchMsg::TfrmTouchMsg(QWidget* parent) : Form(parent)
{
    setWindowTitle(QString::fromUtf8("나리온"));
    shpBack = new toolkit::TShape(toolkit::TShape::Kind::Rectangle, this);
    sLabelFXMsg = dialogs::MakeMessageLabel(this);
    sLabelFXReason = dialogs::MakeMessageLabel(this);
    sLabelFXReason->SetBold(false);
    // Each of its lines centred under the message.
    sLabelFXReason->SetAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // The reason label stays hidden until a showing has a Reason.
    sLabelFXReason->hide();
    shp = new toolkit::TShape(toolkit::TShape::Kind::RoundRect, this);
    shp->resize(dialogs::MessageButtonSize);
    shp->SetBrushColor(Qt::white);
    sLabelFXOK = dialogs::MakeOptionLabel(this);
    sLabelFXOK->SetPixelSize(kButtonTextPixels);
    connect(sLabelFXOK, &toolkit::TsLabelFX::MouseUp, this, &TfrmTouchMsg::sLabelFXOKMouseUp);
}

void TfrmTouchMsg::FormActivate()
{
    // This is overwritten on every showing, so a caller's Margin has no effect.
    TouchMsg.Margin = dialogs::MessageMargin;
    const QColor menu = toolkit::FromColorRef(TouchMsg.MenuColor);
    dialogs::SetFormColor(*this, menu);
    shpBack->SetBrushColor(menu);
    shp->SetPenColor(menu);

    sLabelFXMsg->SetCaption(TouchMsg.Message);
    // The task list names a message by its first line.
    setWindowTitle(TouchMsg.Message.section(QChar(13), 0, 0));
    dialogs::SetMessageColors(*sLabelFXMsg, dialogs::MessageTextIsBlack(TouchMsg.MenuColor));
    dialogs::SetDialogFont(*sLabelFXMsg, TouchMsg.FontName, TouchMsg.FontSize);
    sLabelFXOK->SetCaption(TouchMsg.OKText);
    sLabelFXOK->SetFontFace(TouchMsg.FontName);

    // This stays default-constructed when there is no Reason, which is the layout's cue to leave
    // the reason line out.
    QSize reason;
    if (TouchMsg.Reason.isEmpty()) {
        // Clearing the caption keeps a previous showing's reason from lingering.
        sLabelFXReason->SetCaption(QString());
        sLabelFXReason->hide();
    } else {
        dialogs::SetMessageColors(*sLabelFXReason, dialogs::MessageTextIsBlack(TouchMsg.MenuColor));
        dialogs::SetDialogFont(*sLabelFXReason, TouchMsg.FontName, dialogs::ReasonPointSize(TouchMsg.FontSize));
        sLabelFXReason->SetBold(false);
        // A long technical text must not push the dialog off the monitor.
        const QFontMetrics metrics(sLabelFXReason->font());
        // Each carriage-return line is elided on its own and then rejoined, so the line breaks
        // survive. Middle elision keeps both ends of each line.
        QStringList lines = TouchMsg.Reason.split(QLatin1Char('\r'));
        for (QString& line : lines)
            line = metrics.elidedText(line, Qt::ElideMiddle, dialogs::ReasonMaxWidth(TouchMsg.MonitorWidth));
        sLabelFXReason->SetCaption(lines.join(QLatin1Char('\r')));
        sLabelFXReason->show();
        // The size is read after the elided caption is set, so the layout sees the trimmed text.
        reason = sLabelFXReason->size();
    }

    // The layout depends on the label sizes, so every caption and font above must be set first.
    const auto g = dialogs::LayoutTouchMsg(sLabelFXMsg->size(), reason, sLabelFXOK->size(), TouchMsg.MonitorLeft,
                                           TouchMsg.MonitorWidth, TouchMsg.MonitorHeight);
    resize(g.form);
    move(g.formPos);
    shpBack->setGeometry(rect());
    sLabelFXMsg->move(g.message);
    sLabelFXReason->move(g.reason);
    shp->move(g.button);
    sLabelFXOK->move(g.buttonText);

    dialogs::ApplyAlpha(*this, TouchMsg.Alpha);
    show();
}

void TfrmTouchMsg::FormKeyDown(int& key, Qt::KeyboardModifiers)
{
    // Other keys are left unchanged.
    if (key == vk::Return || key == vk::Escape)
        Close();
}

void TfrmTouchMsg::sLabelFXOKMouseUp() { Close(); }
