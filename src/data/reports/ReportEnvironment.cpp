/*
 * Answers a report's questions from the running system on each call, with no state of its own.
 */
#include "data/reports/ReportEnvironment.h"

#include "model/services/AppServices.h"
#include "presentation/display/GLCaps.h"

#include <QClipboard>
#include <QGuiApplication>

namespace tp {

DisplayFacts SystemReportEnvironment::displayFacts(int displayIndex)
{
    DisplayFacts facts;
    getCurrentCaps();
    const std::span<const GLCaps> caps = currentCaps();
    // The check precedes the casts to unsigned types; an index out of range returns the facts with
    // null memory and no renderer name.
    if (displayIndex < 0 || std::size_t(displayIndex) >= caps.size())
        return facts;
    facts.videoRAM = totalVRAMForDisplay(unsigned(displayIndex));
    const char* name = caps[std::size_t(displayIndex)].rendererName;
    // The length is bounded by the field's size, so a name that fills it without a closing zero is
    // not read beyond it.
    facts.rendererName = QString::fromUtf8(name, qsizetype(qstrnlen(name, sizeof caps[0].rendererName)));
    return facts;
}

QImage SystemReportEnvironment::previewPicture()
{
    const QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard ? clipboard->image() : QImage();
}

bool SystemReportEnvironment::soundIsFound(const QString& name)
{
    return !appServices().selectedMovie(name).isEmpty();
}

}  // namespace tp
