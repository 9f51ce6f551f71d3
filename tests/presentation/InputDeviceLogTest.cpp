// The input devices found at start: one log line each, their element counts only at the input
// devices' own detail level.
#include "model/files/Log.h"
#include "presentation/input/HIDDevices.h"

#include <gtest/gtest.h>

#include <QLoggingCategory>

#include <SDL2/SDL.h>

using namespace tp;

namespace {

// Qt takes a plain function as message handler, so the list to fill and the earlier handler are
// passed to it through globals.
QStringList* detailSink = nullptr;
QtMessageHandler previousHandler = nullptr;

void collectDetail(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // Messages of other categories go on to the handler that was installed before.
    if (detailSink && context.category && QLatin1String(context.category) == QLatin1String("tessaphorine.input.devices"))
        detailSink->append(message);
    else if (previousHandler)
        previousHandler(type, context, message);
}

}  // namespace

TEST(InputDeviceLog, EachDeviceIsOneLineAndItsElementsAreAtTheirOwnDetailLevel)
{
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    // A virtual pad with 2 axes and 12 buttons makes sure there is at least one device, also on a
    // machine with none attached.
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 2, 12, 0);
    ASSERT_GE(index, 0) << SDL_GetError();
    QStringList details;
    detailSink = &details;
    previousHandler = qInstallMessageHandler(collectDetail);

    QStringList lines;
    {
        LogCapture log;
        RegisterHID();
        lines = log.lines();
    }
    EXPECT_FALSE(lines.isEmpty());
    for (const QString& line : lines)
        EXPECT_TRUE(line.startsWith("Device #")) << line.toStdString();
    // The category's debug level is still off here, so the first registration must leave no
    // details.
    EXPECT_TRUE(details.isEmpty());

    QLoggingCategory::setFilterRules(QStringLiteral("tessaphorine.input.devices.debug=true"));
    {
        LogCapture log;
        RegisterHID();
    }
    QLoggingCategory::setFilterRules(QString());
    // The second registration finds the same devices, so there must be one detail message for each
    // log line of the first.
    EXPECT_EQ(details.size(), lines.size());
    EXPECT_TRUE(!details.isEmpty() && details.first().contains("elements"));

    // The handler goes back before the list it fills goes out of scope, and the devices are
    // unregistered before the virtual one is detached.
    qInstallMessageHandler(previousHandler);
    detailSink = nullptr;
    UnregisterHID();
    SDL_JoystickDetachVirtual(index);
}
