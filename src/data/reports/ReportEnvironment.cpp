#include "data/reports/ReportEnvironment.h"

#include "presentation/display/GLCaps.h"

#include <QClipboard>
#include <QGuiApplication>

namespace tp {

DisplayFacts SystemReportEnvironment::displayFacts(int displayIndex)
{
    DisplayFacts facts;
    getCurrentCaps();
    if (displayIndex < 0 || unsigned(displayIndex) >= gNumDisplays || !gDisplayCaps)
        return facts;
    facts.videoRAM = totalVRAMForDisplay(unsigned(displayIndex));
    const char* name = gDisplayCaps[displayIndex].rendererName;
    facts.rendererName = QString::fromUtf8(name, qsizetype(qstrnlen(name, sizeof gDisplayCaps[0].rendererName)));
    return facts;
}

QImage SystemReportEnvironment::previewPicture()
{
    const QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard ? clipboard->image() : QImage();
}

}  // namespace tp
