#pragma once
// The response devices of one experiment, as the table of the experiment sheet's "Input/Output"
// tab edits them: one row per device type in use, with the row's device among that type's choices
// and the one default response device. Rows come from the experiment's stored "Devices" list and go
// back to it; a stored device this workstation lacks stays in its row under its stored name and is
// written back unchanged. Main thread only.

#include "model/values/PropertyList.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace tp {

class DeviceLists;

class InputOutputDataSource {
public:
    // What a pop-up cell of the table shows.
    struct Cell {
        QStringList items;
        int selected = -1;
        bool enabled = true;
    };

    explicit InputOutputDataSource(const DeviceLists& devices);

    // Loads an experiment's stored list ({"Type", "Name", "IsDefault"} entries).
    void setExpResponseList(const Array& stored);
    // The edited rows as a stored list; a row with no device to name is left out.
    Array getExpResponseList() const;
    // The devices of a new experiment: every default device of every type, a button box once, and
    // the keyboard (else the first of each other kind) as the default response device.
    Array getDefaultExpResponseList();
    // Adds a row of the last type not in use (logs an error when all are in use) and selects it.
    void addExpResponse();
    // Removes the selected row.
    void removeExpResponse();

    // ---- the table: columns "devType", "devName", "devDefault" ----
    int numberOfRows() const { return int(rows.size()); }
    Value objectValue(const QString& column, int row) const;
    void setObjectValue(const Value& value, const QString& column, int row);
    Cell cell(const QString& column, int row) const;
    QStringList typeTitles() const { return types; }

    int selectedRow() const { return selected; }
    void selectRow(int row) { selected = row >= 0 && row < numberOfRows() ? row : -1; }
    // The sheet's lock: while on, a row's type and device cannot be changed.
    void setLocked(bool on) { locked = on; }
    bool isLocked() const { return locked; }

    // Called whenever the rows change (the view reloads).
    std::function<void()> onReload;

private:
    struct Row {
        int devType = 0;
        int devName = 0;
        bool devDefault = false;
        QString devMissing;  // the stored name of a device this workstation lacks
        QString knownName;   // the name the row's device had when it was last chosen
    };

    void fillTypes();
    QString typeTitle(const Row& row) const;
    Array choices(const Row& row) const;
    // The name the row stands for, and whether that device is missing here (empty: no device).
    QString rowDeviceName(const Row& row, bool& missing) const;
    void reload();

    const DeviceLists& devices;
    QStringList types;
    std::vector<bool> typeInUse;
    std::vector<Row> rows;
    int selected = -1;
    bool locked = false;
};

}  // namespace tp
