#pragma once
// A run with its stimulus window open (no devices) on the benchmarks' display, and its description
// (1920 x 1080 unless given, 520 mm wide, seen from 570 mm), for the benchmarks of events that make textures. The
// console lines go to a captured log. Events that hold textures are released before it.

#include "BenchDisplay.h"
#include "GuiApplication.h"
#include "model/files/Log.h"
#include "model/numerics/PsychDisplay.h"
#include "model/tree/SimpleTreeNode.h"
#include "runner/experiment/Experiment.h"

#include <QGuiApplication>

#include <memory>

namespace tp::bench {

class RunWindow {
public:
    explicit RunWindow(int width = 1920, int height = 1080)
    {
        auto node = SimpleTreeNode::create(SimpleNodeData::groupDataWithName("Experiment", "Experiment", false, 4));
        node->simpleData()->setProperties(displaySettings(width, height));
        open = run.setDisplaySettings(node) == 0 && run.openWindow(false) == 0;
        thePsychDisplay =
            InitPsychDisplay(0, width, height, 520.0f / float(width), 570.0f, nullptr, nullptr, nullptr, nullptr, nullptr);
    }
    ~RunWindow()
    {
        if (run.getGLWindow())
            run.restoreDisplay(false);
    }
    RunWindow(const RunWindow&) = delete;
    RunWindow& operator=(const RunWindow&) = delete;

    bool isOpen() const { return open; }

    std::unique_ptr<QGuiApplication> application = makeGuiApplication();
    LogCapture log;
    Experiment run;

private:
    bool open = false;
};

}  // namespace tp::bench
