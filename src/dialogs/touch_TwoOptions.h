#pragma once
#include "toolkit/EffectLabel.h"
#include "toolkit/Form.h"
#include "toolkit/ImageBox.h"
#include "toolkit/Shape.h"

#include <QString>

#include <cstdint>

// A question with two large answers side by side, optionally with a picture
// above them. The caller fills TwoOps (InitialOption included), hides the
// form, shows it modally and takes the first answer as chosen when Answered
// is non-zero and ChosenOption is 1.
struct T2Ops {
    QString Title;     // the question
    QString ImageFile; // picture above the answers; empty for none
    QString Option1;   // left answer
    QString Option2;   // right answer
    QString FontName;
    std::int32_t FontSize = 30;
    std::int32_t Alpha = 255; // 255 or more: opaque
    std::uint32_t MenuColor = 0;
    std::int32_t MonitorLeft = 0;
    std::int32_t MonitorWidth = 0;
    std::int32_t MonitorHeight = 0;
    std::int32_t Answered = 0;      // -1 answered, 0 cancelled or picture missing
    std::int32_t InitialOption = 2; // highlighted first: 1 or 2
    std::int32_t ChosenOption = 0;  // 1 or 2
};

extern T2Ops TwoOps;
extern std::int32_t TwoOpsCurrent; // the answer highlighted now

class Tfrm2Options : public toolkit::Form {
    Q_OBJECT
public:
    explicit Tfrm2Options(QWidget* parent = nullptr);

    void FormActivate() override;
    void FormKeyDown(int& key, Qt::KeyboardModifiers shift) override;
    void sLabelFX1MouseDown();
    void sLabelFX1MouseUp();
    void sLabelFX2MouseDown();
    void sLabelFX2MouseUp();

    // Tells the user that the picture is missing; a standard message box
    // unless replaced (tests answer it themselves).
    static void (*ShowMissingPicture)(QWidget* parent, const QString& text);
    static void StandardMissingPicture(QWidget* parent, const QString& text);

    toolkit::TShape* shpBack;
    QWidget* pnTitle;
    toolkit::TsLabelFX* sLabelFXTitle;
    QWidget* pnImg;
    toolkit::TImageBox* Image1;
    QWidget* pnOptions;
    toolkit::TShape* shpOne;
    toolkit::TShape* shpTwo;
    toolkit::TsLabelFX* sLabelFX1;
    toolkit::TsLabelFX* sLabelFX2;

protected:
    void hideEvent(QHideEvent* e) override;

private:
    void Highlight(int option);
    void Choose();
    void Cancel();

    bool activating_ = false;
    bool pictureMissing_ = false;
};

extern Tfrm2Options* frm2Options;
