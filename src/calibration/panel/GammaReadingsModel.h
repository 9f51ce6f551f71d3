#pragma once
// The table of a calibration record's raw gamma readings: for every reading set ("ReadingSets" of
// "GammaCalibration") and its correction, the gun intensities shown (in percent) and the
// luminances measured (in cd/m², from the normalised values and the set's "MinLum" and "MaxLum").
// Intensity columns equal to one already shown are left out. Cells are computed when asked. A row
// is never selected: a click selects its column, and the exports take the selected columns. The
// model reads the record and never writes it.

#include "model/values/PropertyList.h"

#include <QAbstractTableModel>
#include <QStringList>

#include <optional>
#include <vector>

namespace tp {

class GammaReadingsModel : public QAbstractTableModel {
    Q_OBJECT

public:
    // The spreadsheet exports' files, in the documents folder.
    static constexpr const char* excelFileName = "tsptmp.xls";
    static constexpr const char* numbersFileName = "tsptmp.txt";

    explicit GammaReadingsModel(QObject* parent = nullptr);

    // Rebuilds the columns from the record (none: no columns) and reloads the table.
    void initGammaReadingsTable(const std::optional<Dictionary>& record);
    // The identifiers of the columns in their order ("RGB GunValues", "RGB LumValues", ...).
    QStringList columnIdentifiers() const;

    // The longest "LumValues" or "GunValues" array of any reading set or its correction.
    int numberOfRowsInTableView() const { return rows; }
    // The cell of a column and row: min + (max - min) × the array's value in single precision;
    // none when the array is missing or shorter than the row.
    std::optional<float> objectValue(int column, int row) const;
    // The values of one column from its array and range.
    static std::optional<float> dataForTableColumn(const Array& values, int row, double minValue, double maxValue);

    // Rows of the table are never selected (the view selects columns).
    static bool shouldSelectRow(int row)
    {
        (void)row;
        return false;
    }

    // Writes the table (only the given columns when some are given) as tab-separated text in ISO
    // Latin 1; false when it cannot.
    bool textfileDataSummary(const QString& path, const QList<int>& selectedColumns = {}) const;
    // Writes the table to the spreadsheet file of that name in the documents folder; its path, or
    // empty when it could not be written.
    QString spreadsheetDataSummary(const char* fileName, const QList<int>& selectedColumns = {}) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    struct Column {
        QString identifier;
        QString header;
        // The array and its range, found when the columns are built; the record keeps them alive.
        Array values;
        double minimum = 0.0;
        double maximum = 100.0;
    };

    void addColumns(const QString& key, const QString& name, const Dictionary& set, bool correction,
                    std::vector<Array>& shownGuns);
    void orderColumns();

    std::vector<Column> columns;
    int rows = 0;
};

}  // namespace tp
