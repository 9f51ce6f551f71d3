#pragma once
// Shows a numerical matrix in a table view, one matrix column per table column, and writes edited
// cells back into it. Every cell's tool tip is its 1-based place "(row,column)". Main thread only.

#include "data/arrays/NumericalArray_p.h"

#include <QAbstractTableModel>
#include <QFont>
#include <QVariantMap>

#include <memory>

class QTableView;

namespace tp {

// Keys of the display attributes of bindToTableView.
inline constexpr char NumericalArrayDSCellTemplateKey[] = "CellTemplate";  // QAbstractItemDelegate*
inline constexpr char NumericalArrayDSFormatterKey[] = "Formatter";        // NumericalFormat
inline constexpr char NumericalArrayDSFontKey[] = "Font";                  // QFont
inline constexpr char NumericalArrayDSInitialColumnWidthKey[] = "InitialColumnWidth";
inline constexpr char NumericalArrayDSMinimumColumnWidthKey[] = "MinimumColumnWidth";
inline constexpr char NumericalArrayDSMaximumColumnWidthKey[] = "MaximumColumnWidth";

class NumericalArrayDS : public QAbstractTableModel {
    Q_OBJECT

public:
    // None without a matrix.
    static std::unique_ptr<NumericalArrayDS> initWithNumericalArray(std::shared_ptr<NumericalArrayAccess> array,
                                                                    QObject* parent = nullptr);

    const NumericalArrayAccess& numericalArray() const { return *array_; }
    const NumericalFormat& formatter() const { return formatter_; }

    // Makes the view show the matrix: cells in the formatter and font of the attributes (the
    // matrix's own formatter and the fixed-pitch font of size 10 by default), editable and
    // right-aligned, rows the font's size + 4 high; columns 25 wide at first and at least 50 (or
    // the attributes' widths when they exceed the initial one); no header; grid lines.
    void bindToTableView(QTableView& tableView, const QVariantMap& displayAttributes = {});

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    NumericalArrayDS(std::shared_ptr<NumericalArrayAccess> array, QObject* parent);

    std::shared_ptr<NumericalArrayAccess> array_;
    NumericalFormat formatter_;
    QFont font_;
};

}  // namespace tp

Q_DECLARE_METATYPE(tp::NumericalFormat)
