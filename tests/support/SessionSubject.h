#pragma once
// What a whole session on Xvfb needs besides its tree and run: text events to present, the X
// server's keyboard as the input-device table names it, and the means of a subject thread that waits
// for the run to reach a point (a line of the application log, a number of presentations) before it
// presses a key.

#include "model/files/Log.h"
#include "model/tree/SimpleTreeNode.h"
#include "presentation/input/HIDDevices.h"
#include "presentation/input/InputDeviceTable.h"
#include "support/TrialStandIns.h"

#include <chrono>
#include <functional>
#include <thread>

namespace tp::test {

// One entry of a text list in white, centred.
inline Dictionary textEntry(const QString& text)
{
    return Dictionary{{"textName", text},
                      {"TextFont", "Helvetica 36"},
                      {"TextColor", "1.000000;1.000000;1.000000;1.000000"},
                      {"PositionXR", "0"},
                      {"PositionYTheta", "0"}};
}

// A text event shown for a quarter of a second.
inline std::shared_ptr<SimpleTreeNode> textNode(const QString& name, const QString& text)
{
    return treeNode("Multimedia", name,
                    {{"MultimediaName", "Text"}, {"Duration", "0.25"}, {"TextList", Array{textEntry(text)}}});
}

// The presentations of an event reported so far on the application log.
inline int reportedPresentations(const LogCapture& log, const QString& eventName)
{
    const QString name = QStringLiteral("Name = %1;").arg(eventName);
    int count = 0;
    for (const QString& line : log.lines())
        count += line.startsWith("Report: ") && line.contains(name) ? 1 : 0;
    return count;
}

// The X server's keyboard as the input-device table names it; empty when there is none.
inline QString coreKeyboardName()
{
    for (int i = 0; i < inputDeviceTable().getInputDeviceCount(); ++i) {
        HIDDeviceRecord* device = nullptr;
        if (inputDeviceTable().getValidInputDeviceAtIndex(unsigned(i), device) && device
            && device->usage == HIDUsage::Keyboard)
            return device->productName();
    }
    return {};
}

// Polls the condition every 5 ms: false when the limit passed first.
inline bool waitFor(const std::function<bool()>& condition, std::chrono::seconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

}  // namespace tp::test
