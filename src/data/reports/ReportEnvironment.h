#pragma once
// What a report reads of the machine it is made on: the machine's model and processor, the
// renderer of a display, the picture of the stimulus editors' last copied preview, and which sounds
// a run would find. The system's answers come from the kernel's files, the OpenGL capability
// survey, the clipboard and the sound folders; tests give their own.

#include "data/reports/MachineFacts.h"

#include <QImage>
#include <QString>

#include <optional>

namespace tp {

struct DisplayFacts {
    QString videoRAM;                    // megabytes as text; null when the renderer cannot tell
    std::optional<QString> rendererName; // none when the display has no capability record
};

class ReportEnvironment {
public:
    virtual ~ReportEnvironment() = default;

    virtual MachineFacts machineFacts() = 0;
    virtual DisplayFacts displayFacts(int displayIndex) = 0;
    // The picture on the clipboard, or a null image.
    virtual QImage previewPicture() = 0;
    // Whether a run finds the sound of that name in the sound folders (and so plays it).
    virtual bool soundIsFound(const QString& name) = 0;
};

class SystemReportEnvironment : public ReportEnvironment {
public:
    MachineFacts machineFacts() override { return readMachineFacts(); }
    DisplayFacts displayFacts(int displayIndex) override;
    QImage previewPicture() override;
    bool soundIsFound(const QString& name) override;
};

}  // namespace tp
