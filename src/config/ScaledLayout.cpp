#include "config/ScaledLayout.h"

#include "config/ScreenScale.h"

#include <QGroupBox>
#include <QTabWidget>
#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace config {
namespace {

constexpr const char* DesignGeometry = "kivoraDesignGeometry";
constexpr const char* DesignTextPx = "kivoraDesignTextPx";
constexpr const char* OwnFont = "kivoraKeepsItsFont";
constexpr const char* SizedToText = "kivoraSizedToText";

// Children of these are placed by hand; the insides of every other control
// are laid out by the control itself.
bool PlacesItsChildren(const QWidget& w)
{
    return w.metaObject() == &QWidget::staticMetaObject || qobject_cast<const QGroupBox*>(&w);
}

// Every control gets its font set outright, so that a style sheet on the
// window cannot stop a parent's font from reaching it. Returns the design
// size its children inherit.
int ScaleFont(QWidget& w, double factor, int inheritedPx)
{
    if (w.property(OwnFont).toBool())
        return inheritedPx;
    QVariant design = w.property(DesignTextPx);
    if (!design.isValid()) {
        const QFont f = w.font();
        // Point sizes count at the 96 pixels per inch the design assumes.
        const int own = f.pixelSize() > 0 ? f.pixelSize() : static_cast<int>(std::lround(f.pointSizeF() * 96.0 / 72.0));
        design = w.testAttribute(Qt::WA_SetFont) || inheritedPx <= 0 ? own : inheritedPx;
        w.setProperty(DesignTextPx, design);
    }
    QFont f = w.font();
    f.setPixelSize(Scaled(design.toInt(), factor));
    w.setFont(f);
    return design.toInt();
}

void Place(QWidget& w, double factor)
{
    QVariant design = w.property(DesignGeometry);
    if (!design.isValid()) {
        design = w.geometry();
        w.setProperty(DesignGeometry, design);
    }
    w.setGeometry(Scaled(design.toRect(), factor));
    // Rounded text widths do not grow exactly with the factor.
    if (w.property(SizedToText).toBool())
        w.resize(std::max(w.width(), w.sizeHint().width()), std::max(w.height(), w.sizeHint().height()));
}

void ScaleChildren(QWidget& container, double factor, int containerPx)
{
    for (QWidget* child : container.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child->isWindow())
            continue;
        const int childPx = ScaleFont(*child, factor, containerPx);
        Place(*child, factor);
        if (auto* tabs = qobject_cast<QTabWidget*>(child)) {
            for (int i = 0; i < tabs->count(); ++i)
                ScaleChildren(*tabs->widget(i), factor, ScaleFont(*tabs->widget(i), factor, childPx));
        } else if (PlacesItsChildren(*child)) {
            ScaleChildren(*child, factor, childPx);
        } else {
            // A control's own parts (a list's header, a spin box's edit).
            for (QWidget* part : child->findChildren<QWidget*>())
                if (!part->isWindow())
                    part->setFont(child->font());
        }
    }
}

} // namespace

void KeepOwnFont(QWidget& w) { w.setProperty(OwnFont, true); }

void SizeToText(QWidget& w) { w.setProperty(SizedToText, true); }

void ScaleWindow(QWidget& window, double factor)
{
    QVariant design = window.property(DesignGeometry);
    if (!design.isValid()) {
        design = QRect(QPoint(), window.size());
        window.setProperty(DesignGeometry, design);
    }
    window.setFixedSize(Scaled(design.toRect().size(), factor));
    ScaleChildren(window, factor, ScaleFont(window, factor, 0));
}

} // namespace config
