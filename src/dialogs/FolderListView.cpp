/*
 * Backs the browser's list with a flat model over a vector of FolderRow, and paints each row
 * itself. SetRows swaps the whole vector inside a model reset, so attached views drop every index
 * and selection they held. data answers only the display role, with the row's text. The delegate
 * draws a white rounded bar behind a selected row and elides the text in the middle. It gives
 * every row the same height, worked out from the font alone.
 */
#include "dialogs/FolderListView.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace dialogs {

namespace {

constexpr int kMinRowHeight = 60;
constexpr int kTextPadding = 24; // left of the text, and kept free right of it
constexpr int kBarInset = 3;     // between stacked highlight bars

} // namespace

// Example: a 30-pixel font line gives max(60, 50) = 60; a 48-pixel line gives 68.
int FolderRowHeight(int fontLineHeight) { return std::max(kMinRowHeight, fontLineHeight + 20); }

void FolderListModel::SetRows(std::vector<FolderRow> rows)
{
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

int FolderListModel::rowCount(const QModelIndex& parent) const
{
    // A list model has rows only under the invisible root; any valid parent has none.
    return parent.isValid() ? 0 : int(rows_.size());
}

QVariant FolderListModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= int(rows_.size()))
        return {};
    return rows_[std::size_t(index.row())].Text;
}

void FolderRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const bool selected = option.state & QStyle::State_Selected;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (selected) {
        // The bar is shrunk 3 pixels at top and bottom, so the bars of neighbouring rows do not
        // touch.
        const QRectF bar = QRectF(option.rect).adjusted(0, kBarInset, 0, -kBarInset);
        QPainterPath path;
        path.addRoundedRect(bar, 14, 14);
        painter->fillPath(path, Qt::white);
    }
    painter->setFont(option.font);
    painter->setPen(selected ? QColor(Qt::black) : textColor_);
    const QRect textRect = option.rect.adjusted(kTextPadding, 0, -kTextPadding, 0);
    // The middle gives way first: the start and the extension tell files apart.
    const QString shown = option.fontMetrics.elidedText(index.data().toString(), Qt::ElideMiddle, textRect.width());
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    painter->restore();
}

QSize FolderRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    return { option.rect.width(), FolderRowHeight(option.fontMetrics.height()) };
}

} // namespace dialogs
