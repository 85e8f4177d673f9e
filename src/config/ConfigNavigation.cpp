// The settings screen driven with a remote's arrows, Enter and Back.
#include "config/Config.h"

#include "config/FocusFrame.h"
#include "config/OnScreenEntry.h"
#include "config/RemoteStyle.h"
#include "toolkit/Shape.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>

#include <algorithm>

namespace {

QString U(const char* text) { return QString::fromUtf8(text); }

} // namespace

// Save and Cancel are appended on every tab, so the list is never empty and front() is always a
// stop; disabled controls drop out, so ticking a box that enables others changes the list.
std::vector<QWidget*> TfrmConfig::FocusStops() const
{
    // Reading order: rows top to bottom, left to right within a row. A
    // folder's row is reached at its button, which is what Enter acts on.
    const std::vector<std::vector<QWidget*>> tabs = {
        { cbLanguage, cbStartScreen, edFontName, edFontSize, sbtnSelectFont, sbtnSelectMenuColor, sbtnSelectFontColor,
          ckbTransparency, ckbShowAddicionalIcons, cbBackgroundImage, sbtnSelectVideoFolder, sbtnSelectAudioFolder,
          sbtnSelectPhotoFolder, ckbStopScreenSaver, ckbVerifyVersionUpAtStart, ckbDiscoverServers },
        { cbVideoScreen },
        { cbAudioRepeatMode, ckbShowAlbumArt, cbTypeAlbumArt, ckbReflection, ckbShowBackgroundPlaying,
          sbtnSelectBackgroundPlaying },
        { cbPhotoScreen, cbPhotoRepeatMode, edNumSecond, ckbPhotoSlideEffect, ckbOriginalSizePhoto },
        { cbInfoScreen, edCitynameLabel, edCitynameEN, edReloadTime, edNewsURL },
    };
    std::vector<QWidget*> stops;
    const int tab = PageControl1->currentIndex();
    // An index outside the five lists (with no current tab it is -1) leaves only Save and Cancel.
    if (tab >= 0 && tab < static_cast<int>(tabs.size()))
        for (QWidget* w : tabs[std::size_t(tab)]) {
            // The background folder's button goes with its field.
            const bool usable = w != sbtnSelectBackgroundPlaying || edBackgroundImageFolder->isEnabled();
            if (w->isEnabled() && usable)
                stops.push_back(w);
        }
    stops.push_back(sbtnSave);
    stops.push_back(sbtnCancel);
    return stops;
}

// Walks from the focused widget up through its parents, so focus on a child inside a stop or
// inside the tab bar counts as that stop; focus anywhere else gives nullptr.
QWidget* TfrmConfig::FocusedStop() const
{
    const std::vector<QWidget*> stops = FocusStops();
    // The window's own focus, which it keeps also while a dialog it opened
    // is the active window.
    for (QWidget* w = focusWidget(); w && w != this; w = w->parentWidget()) {
        if (w == PageControl1->tabBar() || std::find(stops.begin(), stops.end(), w) != stops.end())
            return w;
    }
    return nullptr;
}

// With no stop focused, or the tab bar focused, a forward step lands on the first stop and a
// backward one on the tab bar. From a stop, going before the first reaches the tab bar, and going
// past Cancel leaves the focus where it is.
void TfrmConfig::MoveFocus(int step)
{
    const std::vector<QWidget*> stops = FocusStops();
    QWidget* tabBar = PageControl1->tabBar();
    QWidget* focused = FocusedStop();
    if (!focused || focused == tabBar) {
        if (step > 0)
            stops.front()->setFocus(Qt::OtherFocusReason);
        else
            tabBar->setFocus(Qt::OtherFocusReason);
        return;
    }
    // focused is a stop here, because FocusedStop returns only a stop, the tab bar or nullptr, and
    // the last two are handled above.
    const int at = static_cast<int>(std::find(stops.begin(), stops.end(), focused) - stops.begin());
    const int next = at + step;
    if (next < 0)
        tabBar->setFocus(Qt::OtherFocusReason);
    else if (next < static_cast<int>(stops.size()))
        stops[std::size_t(next)]->setFocus(Qt::OtherFocusReason);
}

// No wrapping: the tab index and the combo item are clamped to their ends, so step +1 on the last
// of three items (index 2) stays at 2 and emits nothing.
void TfrmConfig::ChangeFocusedValue(int step)
{
    QWidget* focused = FocusedStop();
    if (focused == PageControl1->tabBar()) {
        const int tab = std::clamp(PageControl1->currentIndex() + step, 0, PageControl1->count() - 1);
        PageControl1->setCurrentIndex(tab);
    } else if (auto* combo = qobject_cast<QComboBox*>(focused)) {
        const int item = std::clamp(combo->currentIndex() + step, 0, combo->count() - 1);
        if (item != combo->currentIndex()) {
            combo->setCurrentIndex(item);
            // As a user's pick: the handlers of the placement and photo mode run.
            Q_EMIT combo->activated(item);
        }
    } else if (auto* spin = qobject_cast<QSpinBox*>(focused)) {
        spin->stepBy(step);
    } else if (auto* check = qobject_cast<QCheckBox*>(focused)) {
        // Either direction toggles the box; click() also emits clicked, so the box's handlers run.
        check->click();
    } else if (focused == sbtnSelectMenuColor || focused == sbtnSelectFontColor) {
        toolkit::TShape* shape = focused == sbtnSelectMenuColor ? shpMenuColor : shpFontColor;
        shape->SetBrushColor(config::SteppedColor(shape->BrushColor(), step));
    } else if (focused == sbtnSave && step > 0) {
        sbtnCancel->setFocus(Qt::OtherFocusReason);
    } else if (focused == sbtnCancel && step < 0) {
        sbtnSave->setFocus(Qt::OtherFocusReason);
    }
}

// Unlike ChangeFocusedValue, Enter on a combo wraps, so with three items index 2 goes to 0. On the
// tab bar, Enter steps into the tab's first stop.
void TfrmConfig::EnterOnFocused()
{
    QWidget* focused = FocusedStop();
    if (!focused)
        return;
    if (focused == PageControl1->tabBar()) {
        MoveFocus(1);
    } else if (auto* combo = qobject_cast<QComboBox*>(focused)) {
        // Round the items, as a TV's menu does.
        const int item = (combo->currentIndex() + 1) % combo->count();
        combo->setCurrentIndex(item);
        Q_EMIT combo->activated(item);
    } else if (auto* check = qobject_cast<QCheckBox*>(focused)) {
        check->click();
    } else if (qobject_cast<QLineEdit*>(focused) || qobject_cast<QSpinBox*>(focused)) {
        EditOnScreen(focused);
    } else if (auto* button = qobject_cast<QPushButton*>(focused)) {
        button->click();
    }
}

// Only the seven fields in the table can be edited this way, each with its own title and key set;
// any other widget returns without a change.
void TfrmConfig::EditOnScreen(QWidget* field)
{
    struct Field {
        QWidget* widget;
        const char* title;
        config::KeySet keys;
    };
    const Field fields[] = {
        { edFontName, "글꼴", config::KeySet::LatinAndHangul },
        { edFontSize, "글꼴 크기", config::KeySet::Digits },
        { edNumSecond, "사진을 바꿀 간격 (초)", config::KeySet::Digits },
        { edCitynameLabel, "화면에 표시할 도시 이름", config::KeySet::LatinAndHangul },
        { edCitynameEN, "찾을 도시 이름 (영문)", config::KeySet::Latin },
        { edReloadTime, "정보를 새로 고칠 간격 (분)", config::KeySet::Digits },
        { edNewsURL, "블로그 RSS 주소", config::KeySet::Latin },
    };
    const auto found = std::find_if(std::begin(fields), std::end(fields), [&](const Field& f) { return f.widget == field; });
    if (found == std::end(fields))
        return;
    if (auto* spin = qobject_cast<QSpinBox*>(field)) {
        QString text = QString::number(spin->value());
        // A number field gets at most 4 characters; an empty result is ignored, since toInt would
        // read it as 0.
        if (entry_->Edit(this, U(found->title), text, found->keys, 4, scale_) && !text.isEmpty())
            spin->setValue(text.toInt()); // the box keeps it within its range
    } else if (auto* edit = qobject_cast<QLineEdit*>(field)) {
        QString text = edit->text();
        // A text field passes its own maxLength as the limit.
        if (entry_->Edit(this, U(found->title), text, found->keys, edit->maxLength(), scale_))
            edit->setText(text);
    }
    // The focus goes back to the field whether or not the entry was accepted.
    field->setFocus(Qt::OtherFocusReason);
}

// On the tab bar only the current tab's rectangle is framed; otherwise the whole stop is, and with
// no stop (nullptr) Follow hides the frame.
void TfrmConfig::UpdateFocusFrame()
{
    if (!focusFrame_)
        return;
    QWidget* focused = FocusedStop();
    if (focused == PageControl1->tabBar()) {
        auto* bar = PageControl1->tabBar();
        focusFrame_->Follow(bar, bar->tabRect(bar->currentIndex()));
    } else {
        focusFrame_->Follow(focused);
    }
}
