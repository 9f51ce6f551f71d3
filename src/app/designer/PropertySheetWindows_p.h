#pragma once
// The property sheets as windows of the designer: each category's sheet widget opens
// window-modal over the designer window when the framework shows its sheet, and the framework's
// requests reach the designer window (its title, the log drawer, the edited row of the outline) and
// the application's menus. The log drawer closes while a sheet is open and is given back after it.

#include "model/services/ConnectionScope.h"

#include <QHash>
#include <QObject>

#include <functional>

namespace tp {

class AppController;
class CategorySheetDialog;
class DesignerPage;
class ExperimentSheetWidget;
class InputOutputDataSource;

class PropertySheetWindows : public QObject {
    Q_OBJECT

public:
    // menus: the application's menus are enabled or disabled while a sheet is open.
    PropertySheetWindows(AppController& designer, DesignerPage& page, InputOutputDataSource* devices,
                         std::function<void(bool)> menus);

    ExperimentSheetWidget* experimentSheet() const { return experiment; }
    // The window of a category's sheet other than the experiment's; null for none.
    CategorySheetDialog* categorySheet(const QString& kind) const { return categories.value(kind); }

private:
    ExperimentSheetWidget* experiment = nullptr;
    QHash<QString, CategorySheetDialog*> categories;
    bool logOpenBeforeSetUp = false;
    bool logOpenBeforeSheet = false;
    ConnectionScope lambdaScope;  // last: see ConnectionScope.h
};

}  // namespace tp
