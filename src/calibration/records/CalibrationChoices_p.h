#pragma once
// What the calibration panel's choosers show, kept by the calibration manager for the panel to
// display: the names of the calibrations of the chosen display and mode (an expired one in red and
// bold), the "Display #%d at %@" titles of the displays and modes that have valid calibrations,
// the name field (white on red when its calibration has expired) and the display's identity line.

#include <QString>
#include <QStringList>

#include <vector>

namespace tp {

struct CalibrationItem {
    QString title;
    bool expired = false;

    bool operator==(const CalibrationItem&) const = default;
};

struct CalibrationChoices {
    static constexpr const char* noIdentityLine = "Sorry no display identification data (EDID) available";

    std::vector<CalibrationItem> names;
    int selectedName = -1;
    QStringList resolutions;
    int selectedResolution = -1;
    QString nameField;
    bool nameFieldExpired = false;
    QString displayIdentity;

    QStringList nameTitles() const
    {
        QStringList titles;
        for (const CalibrationItem& item : names)
            titles.append(item.title);
        return titles;
    }
    int indexOfName(const QString& title) const
    {
        for (size_t i = 0; i < names.size(); ++i)
            if (names[i].title == title)
                return int(i);
        return -1;
    }
    QString selectedResolutionTitle() const
    {
        return selectedResolution >= 0 && selectedResolution < resolutions.size() ? resolutions[selectedResolution]
                                                                                  : QString();
    }
};

}  // namespace tp
