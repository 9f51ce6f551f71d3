/*
 * Lays a record's raw gamma readings out as table columns and serves them to views and exports.
 * initGammaReadingsTable rebuilds everything inside one model reset: addColumns runs for each
 * reading set and again for its correction, then orderColumns sorts the result. Columns keep the
 * normalised arrays with a range, and data() scales a cell through objectValue and
 * dataForTableColumn when it is asked for. The exports hand the model itself to the text writer,
 * so they follow the column order of the last rebuild.
 */
#include "calibration/panel/GammaReadingsModel.h"

#include "calibration/records/CalibrationRecord.h"
#include "model/values/DataSummaryText.h"

#include <QDir>
#include <QStandardPaths>

#include <algorithm>

namespace tp {

namespace {

constexpr const char* kLumValues = "LumValues";
constexpr const char* kGunValues = "GunValues";

// Names used in the column headers. They differ from the guns pop-up's titles for the mono sets:
// "MBS9.6" is "White9.6" here.
struct KeyName {
    const char* key;
    const char* name;
};
constexpr KeyName kDisplayNames[] = {{"RGB", "White"},      {"R", "Red"},
                                     {"G", "Green"},        {"B", "Blue"},
                                     {"MBS9.6", "White9.6"}, {"MBS10.8", "White10.8"}};

// Each found identifier is moved to the first place in turn, so the last of the list ends first.
constexpr const char* kFirstPlaces[] = {
    "MBS10.8 Correction LumValues", "MBS10.8 Correction GunValues", "MBS10.8 LumValues", "MBS10.8 GunValues",
    "MBS9.6 Correction LumValues",  "MBS9.6 Correction GunValues",  "MBS9.6 LumValues",  "MBS9.6 GunValues",
    "B Correction LumValues",       "B Correction GunValues",       "G Correction LumValues",
    "G Correction GunValues",       "R Correction LumValues",       "R Correction GunValues",
    "RGB Correction LumValues",     "RGB Correction GunValues",     "B LumValues",
    "B GunValues",                  "G LumValues",                  "G GunValues",
    "R LumValues",                  "R GunValues",                  "RGB LumValues",
    "RGB GunValues"};

}  // namespace

GammaReadingsModel::GammaReadingsModel(QObject* parent) : QAbstractTableModel(parent) {}

void GammaReadingsModel::initGammaReadingsTable(const std::optional<Dictionary>& record)
{
    // Columns and row count change only between the begin and end of the reset, so that attached
    // views drop their old indexes and ask again. Without a record the reset still happens and
    // leaves an empty table.
    beginResetModel();
    columns.clear();
    rows = 0;
    const Dictionary sets = record ? record->dictionaryValue(QLatin1String(calibration::kGamma))
                                         .dictionaryValue(QLatin1String(calibration::kReadingSets))
                                   : Dictionary();
    // Shared by all sets and corrections of one rebuild, so an intensity array is shown once in
    // the whole table and not once per set.
    std::vector<Array> shownGuns;
    // A key outside the known ones keeps the name of the key examined before it.
    QString name;
    for (const QString& key : sets.keys()) {
        for (const KeyName& known : kDisplayNames)
            if (key == QLatin1String(known.key))
                name = QLatin1String(known.name);
        const Dictionary set = sets.dictionaryValue(key);
        addColumns(key, name, set, false, shownGuns);
        if (set.contains(QLatin1String(calibration::kCorrection)))
            addColumns(key, name, set.dictionaryValue(QLatin1String(calibration::kCorrection)), true, shownGuns);
    }
    if (!columns.empty())
        orderColumns();
    endResetModel();
}

void GammaReadingsModel::addColumns(const QString& key, const QString& name, const Dictionary& set,
                                    bool correction, std::vector<Array>& shownGuns)
{
    // The identifier is built from the set's key and must match the texts of kFirstPlaces to be
    // ordered: key "R" gives "R LumValues", or "R Correction LumValues" for its correction.
    const QString prefix = correction ? key + QStringLiteral(" Correction ") : key + u' ';
    const QString corrected = correction ? QStringLiteral("Corrected ") : QString();
    if (set.contains(QLatin1String(kLumValues))) {
        const Array values = set.arrayValue(QLatin1String(kLumValues));
        // The range comes from the dictionary at hand, so a correction is scaled by its own
        // limits. Without limits, 0 to 1 shows the normalised values unchanged.
        columns.push_back({prefix + QLatin1String(kLumValues),
                           corrected + QStringLiteral("%1 Luminance (cd/m²)").arg(name), values,
                           set.doubleValue(QStringLiteral("MinLum"), 0.0),
                           set.doubleValue(QStringLiteral("MaxLum"), 1.0)});
        rows = std::max(rows, int(values.count()));
    }
    if (set.contains(QLatin1String(kGunValues))) {
        const Array values = set.arrayValue(QLatin1String(kGunValues));
        // Counted before the duplicate test, so a column that is left out still contributes its
        // length to the table's rows.
        rows = std::max(rows, int(values.count()));
        // Arrays are compared by value. The set that keys() lists first gives the shared column
        // its name and identifier; later sets with equal intensities add only their luminances.
        if (std::find(shownGuns.begin(), shownGuns.end(), values) == shownGuns.end()) {
            shownGuns.push_back(values);
            columns.push_back({prefix + QLatin1String(kGunValues),
                               corrected + QStringLiteral("%1 Intensity (%)").arg(name), values, 0.0, 100.0});
        }
    }
}

// Each rotation brings one column to the front and shifts those before it by one, keeping their
// order. Example: R Lum, RGB Lum, RGB Gun becomes RGB Lum, R Lum, RGB Gun and then RGB Gun, RGB
// Lum, R Lum. Columns whose identifier is not listed end up last, in the order they were added.
void GammaReadingsModel::orderColumns()
{
    for (const char* identifier : kFirstPlaces) {
        const auto found = std::find_if(columns.begin(), columns.end(), [identifier](const Column& column) {
            return column.identifier == QLatin1String(identifier);
        });
        if (found != columns.end())
            std::rotate(columns.begin(), found, found + 1);
    }
}

QStringList GammaReadingsModel::columnIdentifiers() const
{
    QStringList identifiers;
    for (const Column& column : columns)
        identifiers.append(column.identifier);
    return identifiers;
}

// Maps 0 to the minimum and 1 to the maximum: 0.25 in the range 0.5 to 100.5 gives 25.5. The sum
// is done in double and narrowed once at the end. Rows past the array's end have no value, which
// happens when another column is longer.
std::optional<float> GammaReadingsModel::dataForTableColumn(const Array& values, int row, double minValue,
                                                            double maxValue)
{
    if (row < 0 || row >= values.count())
        return std::nullopt;
    return float(minValue + (maxValue - minValue) * values.at(row).toDouble());
}

std::optional<float> GammaReadingsModel::objectValue(int column, int row) const
{
    if (column < 0 || column >= int(columns.size()))
        return std::nullopt;
    const Column& shown = columns[size_t(column)];
    return dataForTableColumn(shown.values, row, shown.minimum, shown.maximum);
}

int GammaReadingsModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a cell, and cells of a table have no children; Qt expects 0 here and in
    // columnCount.
    return parent.isValid() ? 0 : rows;
}

int GammaReadingsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(columns.size());
}

QVariant GammaReadingsModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid())
        return {};
    const std::optional<float> value = objectValue(index.column(), index.row());
    // A missing value becomes an invalid variant, so the cell stays blank and does not show 0.
    return value ? QVariant(*value) : QVariant();
}

QVariant GammaReadingsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Row headers and out-of-range sections go to the base class, which numbers the rows from 1.
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 || section >= int(columns.size()))
        return QAbstractTableModel::headerData(section, orientation, role);
    return columns[size_t(section)].header;
}

Qt::ItemFlags GammaReadingsModel::flags(const QModelIndex& index) const
{
    // Selectable so that a column can be chosen; the view selects whole columns only.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

bool GammaReadingsModel::textfileDataSummary(const QString& path, const QList<int>& selectedColumns) const
{
    return saveDataSummaryAsTextFile(path, *this, {}, selectedColumns);
}

QString GammaReadingsModel::spreadsheetDataSummary(const char* fileName, const QList<int>& selectedColumns) const
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Creates the documents folder if it does not exist yet, since the file is written directly
    // into it.
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(QLatin1String(fileName));
    return textfileDataSummary(path, selectedColumns) ? path : QString();
}

}  // namespace tp
