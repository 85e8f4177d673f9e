#pragma once
#include "dialogs/FolderListing.h"

#include <QAbstractListModel>
#include <QColor>
#include <QStyledItemDelegate>

#include <vector>

// The browser's list: a model over its rows, so that a folder of many
// thousand files is shown without a widget per row, and the row painter.
namespace dialogs {

// Height of a row: at least 60 pixels, more when the text needs it.
int FolderRowHeight(int fontLineHeight);

class FolderListModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    void SetRows(std::vector<FolderRow> rows);
    const std::vector<FolderRow>& Rows() const { return rows_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    std::vector<FolderRow> rows_;
};

// Rows in the list's text colour on its background; the selected row in
// black on a white rounded bar, like the highlighted option of the menus.
class FolderRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void SetTextColor(const QColor& color) { textColor_ = color; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QColor textColor_ = Qt::white;
};

} // namespace dialogs
