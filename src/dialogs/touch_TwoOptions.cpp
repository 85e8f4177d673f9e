/*
 * Runs a question with two answers. FormActivate reads the global TwoOps, colours and fills the
 * title, the optional picture and both answer labels, lays them out with LayoutTwoOptions, and
 * shows the form with InitialOption highlighted. Left and Right keys and a mouse-down on a label
 * move the highlight, which is kept in TwoOpsCurrent. Return or a mouse-up writes Answered = -1
 * and ChosenOption, and Escape writes Answered = 0. A missing picture file is reported through the
 * replaceable ShowMissingPicture hook and marks the result as cancelled with option 2; the form
 * closes once the layout has run, and hideEvent clears the mark for the next showing.
 */
#include "dialogs/touch_TwoOptions.h"

#include "base/FileNames.h"
#include "dialogs/DialogLayout.h"
#include "dialogs/DialogStyle.h"
#include "dialogs/TouchNotice.h"
#include "platform/VirtualKeys.h"
#include "text/ShownText.h"
#include "toolkit/Colors.h"

T2Ops TwoOps;
// Starts at 2 and keeps the last highlight between showings, until Highlight changes it.
std::int32_t TwoOpsCurrent = 2;
Tfrm2Options* frm2Options = nullptr;

void Tfrm2Options::StandardMissingPicture(QWidget* parent, const QString& text)
{
    dialogs::ShowTouchNotice(parent, text);
}

// Tests can swap this pointer so that no real message box opens.
void (*Tfrm2Options::ShowMissingPicture)(QWidget*, const QString&) = StandardMissingPicture;

Tfrm2Options::Tfrm2Options(QWidget* parent) : Form(parent)
{
    setWindowTitle(QString::fromUtf8("나리온"));
    resize(498, 219);
    shpBack = new toolkit::TShape(toolkit::TShape::Kind::Rectangle, this);

    pnTitle = new QWidget(this);
    sLabelFXTitle = dialogs::MakeMessageLabel(pnTitle);

    pnImg = new QWidget(this);
    Image1 = new toolkit::TImageBox(pnImg);
    Image1->SetFit({ .stretch = true, .proportional = true, .center = true });
    pnImg->hide();

    pnOptions = new QWidget(this);
    shpOne = new toolkit::TShape(toolkit::TShape::Kind::RoundRect, pnOptions);
    shpTwo = new toolkit::TShape(toolkit::TShape::Kind::RoundRect, pnOptions);
    // Starting geometry only; FormActivate replaces both shapes with the computed layout.
    shpOne->setGeometry(QRect(QPoint(0, dialogs::AnswerShapeTop), dialogs::AnswerShapeSize));
    shpTwo->setGeometry(QRect(QPoint(224, dialogs::AnswerShapeTop), dialogs::AnswerShapeSize));
    sLabelFX1 = dialogs::MakeOptionLabel(pnOptions);
    sLabelFX2 = dialogs::MakeOptionLabel(pnOptions);
    sLabelFX1->move(0, dialogs::AnswerLabelTop);
    sLabelFX2->move(0, dialogs::AnswerLabelTop);
    connect(sLabelFX1, &toolkit::TsLabelFX::MouseDown, this, &Tfrm2Options::sLabelFX1MouseDown);
    connect(sLabelFX1, &toolkit::TsLabelFX::MouseUp, this, &Tfrm2Options::sLabelFX1MouseUp);
    connect(sLabelFX2, &toolkit::TsLabelFX::MouseDown, this, &Tfrm2Options::sLabelFX2MouseDown);
    connect(sLabelFX2, &toolkit::TsLabelFX::MouseUp, this, &Tfrm2Options::sLabelFX2MouseUp);
}

void Tfrm2Options::FormActivate()
{
    // A message box about a missing picture hands the activation back when it
    // closes; that must not start the layout (and the message) again.
    if (activating_ || pictureMissing_)
        return;
    // Set before anything that can open the missing-picture message, so an activation that arrives
    // while it runs returns at once.
    activating_ = true;

    // Moves the form's top one pixel below MonitorHeight while it is restyled; its real position
    // comes from g.formPos below.
    move(x(), TwoOps.MonitorHeight + 1);

    const QColor menu = toolkit::FromColorRef(TwoOps.MenuColor);
    dialogs::SetFormColor(*this, menu);
    shpBack->SetBrushColor(menu);
    shpBack->SetPenColor(menu);
    for (QWidget* panel : { pnTitle, pnImg, pnOptions })
        dialogs::SetFormColor(*panel, menu);

    if (TwoOps.ImageFile.isEmpty()) {
        Image1->Clear();
        pnImg->hide();
        // With no picture the panel is 1 pixel high, and that height is what the layout call below
        // receives.
        pnImg->resize(pnImg->width(), 1);
    } else if (base::PathExists(TwoOps.ImageFile)) {
        Image1->LoadFromFile(TwoOps.ImageFile);
        pnImg->show();
        pnImg->resize(pnImg->width(), dialogs::QuestionPictureHeight);
    } else {
        // Marked before the message is shown, so the activation the message box hands back on
        // closing is ignored by the guard above.
        pictureMissing_ = true;
        ShowMissingPicture(this, text::ShownText(TwoOps.ImageFile) + QString::fromUtf8(" 이미지를 찾을 수 없습니다!"));
        // A missing picture reports the question as not answered, with option 2.
        TwoOps.Answered = 0;
        TwoOps.ChosenOption = 2;
    }

    sLabelFXTitle->SetCaption(TwoOps.Title);
    setWindowTitle(TwoOps.Title);
    dialogs::SetDialogFont(*sLabelFXTitle, TwoOps.FontName, TwoOps.FontSize);
    dialogs::SetMessageColors(*sLabelFXTitle, dialogs::MessageTextIsBlack(TwoOps.MenuColor));
    sLabelFX1->SetCaption(TwoOps.Option1);
    dialogs::SetDialogFont(*sLabelFX1, TwoOps.FontName, TwoOps.FontSize);
    sLabelFX2->SetCaption(TwoOps.Option2);
    dialogs::SetDialogFont(*sLabelFX2, TwoOps.FontName, TwoOps.FontSize);

    // Called only after the captions and fonts are set, because it uses the labels' resulting
    // sizes.
    const auto g = dialogs::LayoutTwoOptions(sLabelFXTitle->size(), pnImg->height(), sLabelFX1->width(),
                                             sLabelFX2->width(), TwoOps.MonitorLeft, TwoOps.MonitorWidth,
                                             TwoOps.MonitorHeight);
    resize(g.form);
    shpBack->setGeometry(rect());
    pnTitle->setGeometry(0, 0, g.form.width(), g.titleHeight);
    sLabelFXTitle->move(g.question);
    pnImg->setGeometry(0, g.pictureTop, g.form.width(), g.pictureHeight);
    Image1->setGeometry(pnImg->rect());
    pnOptions->setGeometry(0, g.answersTop, g.form.width(), dialogs::AnswerPanelHeight);
    shpOne->setGeometry(g.shapeOne);
    shpTwo->setGeometry(g.shapeTwo);
    sLabelFX1->move(g.labelOneLeft, dialogs::AnswerLabelTop);
    sLabelFX2->move(g.labelTwoLeft, dialogs::AnswerLabelTop);
    move(g.formPos);

    dialogs::ApplyAlpha(*this, TwoOps.Alpha);
    show();
    // Highlighting after show also records InitialOption in TwoOpsCurrent.
    Highlight(TwoOps.InitialOption);
    activating_ = false;
    // Closing waits until activating_ is cleared and the form has been laid out and shown once.
    if (pictureMissing_)
        Close();
}

void Tfrm2Options::hideEvent(QHideEvent* e)
{
    pictureMissing_ = false;
    Form::hideEvent(e);
}

void Tfrm2Options::Highlight(int option)
{
    // Any other value leaves both the shapes and TwoOpsCurrent as they were, so an out-of-range
    // InitialOption keeps the previous highlight.
    if (option != 1 && option != 2)
        return;
    const QColor menu = toolkit::FromColorRef(TwoOps.MenuColor);
    shpOne->SetBrushColor(option == 1 ? QColor(Qt::white) : menu);
    shpOne->SetPenColor(menu);
    shpTwo->SetBrushColor(option == 2 ? QColor(Qt::white) : menu);
    shpTwo->SetPenColor(menu);
    TwoOpsCurrent = option;
}

void Tfrm2Options::Choose()
{
    // The chosen answer is whichever one is highlighted now, not the key or label that triggered
    // the choice.
    TwoOps.Answered = -1;
    TwoOps.ChosenOption = TwoOpsCurrent;
    Close();
}

void Tfrm2Options::Cancel()
{
    TwoOps.Answered = 0;
    Close();
}

void Tfrm2Options::FormKeyDown(int& key, Qt::KeyboardModifiers)
{
    switch (key) {
    case vk::Return: Choose(); break;
    case vk::Escape: Cancel(); break;
    case vk::Left:
        // Left moves only from the right answer to the left; with the left answer highlighted it
        // does nothing.
        if (TwoOpsCurrent == 2)
            Highlight(1);
        break;
    case vk::Right:
        if (TwoOpsCurrent == 1)
            Highlight(2);
        break;
    default: break;
    }
}

// A press on a label highlights it and the release chooses it; because the release calls Choose,
// the answer taken is the one highlighted by the press.
void Tfrm2Options::sLabelFX1MouseDown() { Highlight(1); }
void Tfrm2Options::sLabelFX1MouseUp() { Choose(); }
void Tfrm2Options::sLabelFX2MouseDown() { Highlight(2); }
void Tfrm2Options::sLabelFX2MouseUp() { Choose(); }
