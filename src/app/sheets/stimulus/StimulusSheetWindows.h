#pragma once
// The stimulus sheets as windows of the designer: the visual, miscellaneous and multimedia sheet
// windows and the stimulus-control palette, with the stimulus and list editors the designer has (made
// here, each shown in its tab) handed to the sheets. A sheet's window opens when the framework shows it
// and hides when the framework ends it.

#include "model/services/ConnectionScope.h"

#include <QObject>

#include <memory>
#include <vector>

namespace tp {

class SheetsHost;
class SheetListEditor;
class SheetStimulusEditor;
class StimulusControlPalette;
class StimulusSheetWidget;

class StimulusSheetWindows : public QObject {
    Q_OBJECT

public:
    StimulusSheetWindows(SheetsHost& designer, QWidget& page);
    ~StimulusSheetWindows() override;

    StimulusControlPalette* palette() const { return controlPalette; }
    StimulusSheetWidget* visualSheet() const { return visual; }
    StimulusSheetWidget* miscSheet() const { return misc; }
    StimulusSheetWidget* multimediaSheet() const { return multimedia; }

private:
    void makeEditors();

    SheetsHost& designer;
    std::vector<std::unique_ptr<SheetStimulusEditor>> adapters;
    std::vector<std::unique_ptr<SheetListEditor>> listAdapters;
    StimulusControlPalette* controlPalette = nullptr;
    StimulusSheetWidget* visual = nullptr;
    StimulusSheetWidget* misc = nullptr;
    StimulusSheetWidget* multimedia = nullptr;
    ConnectionScope lambdaScope;  // last: see ConnectionScope.h
};

}  // namespace tp
