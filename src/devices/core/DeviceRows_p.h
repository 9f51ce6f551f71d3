#pragma once
// The rows of a device table: each device entry with, beside it, the controller that drives the
// device. The entry is what the preferences store; the controller is a live object that the value
// model cannot hold, so it never goes into the entry and a stored list never carries one.

#include "model/services/IODeviceController.h"
#include "model/values/PropertyList.h"

#include <QString>

#include <memory>
#include <vector>

namespace tp {

struct DeviceRow {
    Dictionary entry;
    // Shared: a table hands the same controller to every run, and a row may hold one made for it.
    // Null for a device without a controller.
    std::shared_ptr<IODeviceController> controller;
};

// The entries of the rows, in order, as the preferences store them.
Array storedDeviceList(const std::vector<DeviceRow>& rows);

// Rows for a stored list read back: a copy of each dictionary element, without a controller until
// the table gives it one; elements that are not dictionaries are left out.
std::vector<DeviceRow> deviceRowsFromStoredList(const Array& stored);

// A stored list in one line of the log: "none", or each entry's index and name with its use, status
// and whether runs use it ("#0 'ioLab Button Box' (Button Box, missing, not used)"), in order.
QString describeDeviceList(const Array& stored);

// The first row whose "DeviceProduct" is the given device name, or null.
DeviceRow* findDeviceRow(std::vector<DeviceRow>& rows, const QString& deviceName);

}  // namespace tp
