#pragma once
#include "dialogs/DialogLayout.h"
#include "toolkit/EffectLabel.h"
#include "toolkit/Form.h"
#include "toolkit/Shape.h"

#include <QString>

#include <array>
#include <cstdint>

// The option menu: a title and a column of up to ten options, one of them
// highlighted, from which the user picks one or cancels.
//
// Calling order: MultiOpsResult := 0 and MultiOpsIndex := the row to
// highlight first; fill MultiOps and MultiOpsCount; hide the form with alpha
// 0; ShowModal(); then MultiOpsResult -1 means MultiOpsIndex was chosen,
// 0 that the user cancelled.
struct TMultiOps {
    QString Title;
    std::array<QString, dialogs::MaxOptions + 1> Options; // rows 1..10; an empty text is a blank row
    QString FontName;
    std::int32_t FontSize = 30;
    std::int32_t Alpha = 255;
    std::uint32_t MenuColor = 0; // 0x00BBGGRR
    std::int32_t MonitorLeft = 0;
    std::int32_t MonitorWidth = 0;
    std::int32_t MonitorHeight = 0;
};

extern TMultiOps MultiOps;
extern std::int32_t MultiOpsCount;   // rows shown, 1..10
extern std::int32_t MultiOpsResult;  // -1 chosen, 0 cancelled
extern std::int32_t MultiOpsIndex;   // in: first highlight; out: the chosen row
extern std::int32_t MultiOpsCurrent; // the row highlighted now

class TfrmMultiOptions : public toolkit::Form {
    Q_OBJECT
public:
    explicit TfrmMultiOptions(QWidget* parent = nullptr);

    void FormActivate() override;
    void FormKeyDown(int& key, Qt::KeyboardModifiers shift) override;
    void sLabelFXMouseDown(int row);
    void sLabelFXMouseUp(int row);

    toolkit::TShape* shpBack;
    std::array<toolkit::TShape*, dialogs::MaxOptions + 1> shp {};        // shp[1]..shp[10]
    std::array<toolkit::TsLabelFX*, dialogs::MaxOptions + 1> sLabelFX {}; // sLabelFX[1]..sLabelFX[10]
    toolkit::TsLabelFX* sLabelFXTitle;

private:
    void ClearHighlights();
    void Highlight(int row);
    void Choose();
    void Cancel();

    // The rows start below the title as the previous showing sized it; the
    // first showing assumes the design height.
    int previousTitleHeight_ = 29;
};

extern TfrmMultiOptions* frmMultiOptions;
