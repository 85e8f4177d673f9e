#pragma once
#include "toolkit/EffectLabel.h"
#include "toolkit/Form.h"
#include "toolkit/Shape.h"

#include <QString>

#include <cstdint>

// A notice with one acknowledgement button. The caller fills TouchMsg, hides
// the form and shows it modally; Enter, Escape or the button close it.
// Notices of the program go through dialogs::ShowTouchNotice, which fills
// the record from the settings.
struct TTouchMSG {
    std::int32_t Margin = 40; // set to 40 by the dialog on every showing
    QString Message;
    QString OKText;
    QString FontName;
    std::int32_t FontSize = 30; // the message's; the button text keeps its own size
    std::int32_t Alpha = 255;   // 255 or more: opaque
    std::uint32_t MenuColor = 0;
    std::int32_t MonitorLeft = 0;
    std::int32_t MonitorWidth = 0;
    std::int32_t MonitorHeight = 0;
    // Why, on a smaller line under the message (an error's cause); none
    // when empty, and the dialog is laid out as one without it.
    QString Reason;
};

extern TTouchMSG TouchMsg;

class TfrmTouchMsg : public toolkit::Form {
    Q_OBJECT
public:
    explicit TfrmTouchMsg(QWidget* parent = nullptr);

    void FormActivate() override;
    void FormKeyDown(int& key, Qt::KeyboardModifiers shift) override;
    void sLabelFXOKMouseUp();

    toolkit::TShape* shpBack;
    toolkit::TsLabelFX* sLabelFXMsg;
    toolkit::TsLabelFX* sLabelFXReason;
    toolkit::TShape* shp;
    toolkit::TsLabelFX* sLabelFXOK;
};

extern TfrmTouchMsg* frmTouchMsg;
