#pragma once
#include "toolkit/Form.h"

#include <QString>

class QLabel;
class QListWidget;
class QPushButton;

namespace config {
class FocusFrame;
}

// The font chooser of the settings screen. The caller puts the current face
// and size into FontSelName and FontSelSize, clears FontSelected and shows
// the window modally; after "선택" FontSelected is true and the two texts
// hold the choice.
extern bool FontSelected;
extern QString FontSelName;
extern QString FontSelSize;

class TfrmSelectFont : public toolkit::Form {
    Q_OBJECT
public:
    // mainScreen: the window this one is centred on (none: the start monitor).
    explicit TfrmSelectFont(QWidget* mainScreen = nullptr, QWidget* parent = nullptr);

    void FormActivate() override;
    void FormKeyDown(int& key, Qt::KeyboardModifiers shift) override;
    // The enlargement the window is drawn at on its monitor.
    double Scale() const { return scale_; }
    void sFontListBox1Click();
    void ListBox1Click();
    void btnSelectClick();
    void btnCancelClick();

    QListWidget* sFontListBox1; // installed families, sorted
    QListWidget* ListBox1;      // sizes
    QLabel* lbSample;
    QPushButton* btnSelect;
    QPushButton* btnCancel;

    // Left and Right go along these; Up and Down move in a list.
    QWidget* FocusedPart() const;
    config::FocusFrame* FocusFrameWidget() const { return focusFrame_; }

protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    void FillFamilies();
    void UpdateSample();

    QWidget* mainScreen_;
    double scale_ = 1.0; // the monitor's enlargement of the design layout
    config::FocusFrame* focusFrame_ = nullptr;
    bool opened_ = false; // this showing has been filled
};

extern TfrmSelectFont* frmSelectFont;
