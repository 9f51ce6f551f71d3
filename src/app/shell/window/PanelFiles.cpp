/*
 * Hands out panels by name, making them on demand through a maker function registered for each
 * interface file. load goes from the panel to its file, runs that file's maker if it has not run
 * yet and keeps all the panels it returns, so their siblings are there without another load. A
 * maker has to be set before its file is first asked for to have any effect. has answers from the
 * same maps without making anything.
 */
#include "app/shell/window/PanelFiles_p.h"

#include "model/files/Log.h"

#include <QWidget>

namespace tp {

namespace {

// The panels: the interface file that makes each, the line logged before loading it, and the name
// its failure line gives.
struct PanelFileRow {
    const char* panel;
    const char* file;
    const char* loadedLine;
    const char* failureName;
};
// Several panels can share a file: asking for "Plotter" runs the "SessionData" maker, which is
// also the source of "Results" and "Subjects".
constexpr PanelFileRow panelFiles[] = {
    {"Designer", "Designer", "Designer loaded", "Designer"},
    {"Calibration", "Calibration", "Calibration loaded", "Calibration"},
    {"Plotter", "SessionData", "Plotter loaded", "SessionData"},
    {"Results", "SessionData", "Results loaded", "SessionData"},
    {"Subjects", "SessionData", "Subjects loaded", "SessionData"},
    {"Help", "Help", "Help loaded", "Help"},
    {"IODevices", "IODevices", "IODevices loaded", "IODevices"},
    {"Client", "Designer", "Client loaded", "Client"},
    {"iOSDevice", "iOSIntegration", "iOS Device loaded", "iOSIntegration"},
};

const PanelFileRow* panelFileRow(const QString& panel)
{
    for (const PanelFileRow& row : panelFiles)
        if (panel == QLatin1String(row.panel))
            return &row;
    return nullptr;
}

}  // namespace

void PanelFiles::setMaker(const QString& file, Maker maker, QStringList offeredPanels)
{
    makers[file] = std::move(maker);
    offered[file] = std::move(offeredPanels);
}

int PanelFiles::loadCount(const QString& file) const
{
    const auto found = loads.find(file);
    return found == loads.end() ? 0 : found->second;
}

bool PanelFiles::has(const QString& name) const
{
    if (panels.count(name))
        return true;
    const PanelFileRow* row = panelFileRow(name);
    // A file that was loaded without making this panel cannot offer it any more, because its maker
    // does not run twice.
    if (!row || !makers.count(QLatin1String(row->file)) || loadCount(QLatin1String(row->file)))
        return false;
    const auto names = offered.find(QLatin1String(row->file));
    return names == offered.end() || names->second.isEmpty() || names->second.contains(name);
}

QWidget* PanelFiles::load(const QString& name)
{
    // Checked before the made panels, so a name missing from the table is refused even if a maker
    // returned a panel for it.
    const PanelFileRow* row = panelFileRow(name);
    if (!row) {
        appLog(QStringLiteral("Panel named '%1' not supported!!!").arg(name));
        return nullptr;
    }
    if (const auto found = panels.find(name); found != panels.end())
        return found->second;
    appLog(QString::fromLatin1(row->loadedLine));
    const QString file = QLatin1String(row->file);
    // An interface file is made once: its other panels come with it.
    if (const auto maker = makers.find(file); maker != makers.end() && !loadCount(file)) {
        // Counted before the maker runs, so a request for the same file from inside the maker does
        // not start it again.
        ++loads[file];
        for (const auto& [panel, widget] : maker->second()) {
            // A null panel is not stored, so has and load treat it as missing.
            if (!widget)
                continue;
            widget->setParent(&window);
            // Hidden explicitly, so that showing the window does not bring the panel up with it.
            widget->hide();
            panels[panel] = widget;
        }
    }
    const auto found = panels.find(name);
    if (found == panels.end()) {
        appLog(QStringLiteral("Error loading Nib for '%1'!").arg(QLatin1String(row->failureName)));
        return nullptr;
    }
    return found->second;
}

}  // namespace tp
