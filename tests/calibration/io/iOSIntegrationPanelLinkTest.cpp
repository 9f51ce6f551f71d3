// The iOS panel's start button and device fields while a companion on loopback connects, describes
// itself, asks for a colour calibration and leaves; alerts and progress go through scripted dialogs.
#include "calibration/colorimeters/Spyder4ColorVision.h"
#include "calibration/remote/RemoteCalibrationSession_p.h"
#include "calibration/remote/RemoteFrames_p.h"
#include "calibration/remote/iOSIntegrationController.h"
#include "calibration/remote/iOSIntegrationPanel.h"

#include "fakes/FakeUSBBus.h"
#include "fakes/colorimeters/ScriptedColorimeterKits.h"
#include "fakes/network/FakeCompanion.h"
#include "fakes/network/RecordingBonjourPublisher.h"
#include "model/files/Log.h"
#include "support/Pictures.h"
#include "support/ScriptedDialogs.h"
#include "support/UserEdits.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QtEndian>

#include <memory>

namespace tp {
namespace {

using test::linkMessage;

// The scripted dialogs, also telling whether the progress indicator is shown now.
class ProgressDialogs final : public test::ScriptedDialogs {
public:
    // The base gets each call too, so the record it keeps, which the tests read as progressShown,
    // goes on as before.
    void setProgressShown(bool on) override
    {
        test::ScriptedDialogs::setProgressShown(on);
        progressOn = on;
    }
    // Holds the value of the last call. False also means that no call came, so a test reads
    // progressShown as well to know that the indicator was up at all.
    bool progressOn = false;
};

// The scripted dialogs, the USB bus, the colorimeter and the publications are declared before the
// panel, so they exist when it is built and are still there when it is destroyed.
class iOSPanelLink : public ::testing::Test {
protected:
    void SetUp() override
    {
        panel.controller().remoteSession().setRemoteDelay(0.004);
        panel.resize(900, 600);
        // A child widget counts as visible only when its window is shown; without this the
        // acceptance box would look hidden in each test.
        panel.show();
    }
    // Runs while the members still exist, so the bus and the scripted colorimeter outlive whatever
    // is stopped here.
    void TearDown() override { stopSpyder4ColorVision(); }

    QPushButton* start() const { return panel.startButton(); }
    // Runs the event loop while it waits, so the link's traffic is handled meanwhile. False means
    // that the title did not come within 5 seconds.
    bool waitForTitle(const char* title) const
    {
        return QTest::qWaitFor([&] { return start()->text() == QLatin1String(title); }, 5000);
    }
    // Starts the link and connects the companion, which takes the greeting and which the user
    // accepts unless it was accepted before.
    void connectCompanion(test::FakeCompanion& peer, bool accept = true)
    {
        QTest::mouseClick(start(), Qt::LeftButton);
        // A failed ASSERT leaves only this helper; the calling test goes on with its next line.
        ASSERT_EQ(start()->text(), "Waiting...");
        ASSERT_NE(publications.last(), nullptr);
        // The port is known only once the click has published the service, hence the order.
        ASSERT_TRUE(peer.connectTo(publications.last()->port));
        ASSERT_TRUE(waitForTitle("Connected"));
        // Reading the greeting here leaves the caller's next receive() to the answer to its own
        // first message.
        ASSERT_EQ(peer.receive(), linkMessage(0));
        if (accept && panel.acceptanceBox()->isVisible())
            QTest::mouseClick(panel.acceptButton(), Qt::LeftButton);
    }
    void connectCompanion() { connectCompanion(companion); }

    LogCapture log;
    ProgressDialogs dialogs;
    test::FakeUSBBus bus;
    test::ScriptedDatacolor spyder;
    test::BonjourPublications publications;
    iOSIntegrationPanel panel{std::make_unique<iOSIntegrationController>(publications.factory())};
    test::FakeCompanion companion;
};

TEST_F(iOSPanelLink, TheButtonAndTheFieldsFollowTheCompanion)
{
    EXPECT_EQ(start()->text(), "Remote Control");
    EXPECT_TRUE(start()->isEnabled());
    EXPECT_FALSE(panel.deviceName()->isEnabled());
    connectCompanion();
    EXPECT_FALSE(start()->isEnabled());

    // The companion's texts are shown as they are, never as markup.
    ASSERT_TRUE(companion.send(linkMessage(1, Dictionary{{"Model", "iPad4,1"}, {"Name", "<b>lab</b>"},
                                                     {"Resolution", "2048 x 1536"}, {"Brightness", 0.756}})));
    // The answer is awaited before the fields are read, because the description arrives through
    // the event loop.
    EXPECT_EQ(companion.receive(), linkMessage(5));
    for (QLabel* field : {panel.deviceType(), panel.deviceName(), panel.deviceResolution(), panel.deviceBrightness()}) {
        EXPECT_TRUE(field->isEnabled());
        // With QLabel's default format, "<b>lab</b>" would be drawn as a bold "lab".
        EXPECT_EQ(field->textFormat(), Qt::PlainText);
    }
    EXPECT_EQ(panel.deviceType()->text(), "iPad4,1");
    EXPECT_EQ(panel.deviceName()->text(), "<b>lab</b>");
    EXPECT_EQ(panel.deviceResolution()->text(), "2048 x 1536");
    // The brightness is cut, not rounded: 0.756 is 75.6 percent and shows as 75.
    EXPECT_EQ(panel.deviceBrightness()->text(), "75");
    EXPECT_EQ(panel.devicePicture(), "iPad.png");
    EXPECT_FALSE(panel.devicePictureImage().isNull());
    EXPECT_EQ(panel.controlsFrame(), QRect(187, 24, 285, 210));

    companion.close();
    ASSERT_TRUE(waitForTitle("Remote Control"));
    EXPECT_TRUE(start()->isEnabled());
    EXPECT_FALSE(panel.deviceName()->isEnabled());
    EXPECT_TRUE(dialogs.alerts.empty());
}

// A device that links for the first time waits for the user: the panel says which, and nothing it
// asks is done until "Accept"; "Refuse" closes its link. Once accepted, it is not asked about again.
TEST_F(iOSPanelLink, ANewDeviceIsServedOnlyOnceTheUserAcceptsIt)
{
    // Attached before the link, so that the silence after message 3 cannot be put down to a
    // missing device.
    bus.attach(0x085C, 0x0400);
    EXPECT_FALSE(panel.acceptanceBox()->isVisible());
    connectCompanion(companion, false);
    ASSERT_TRUE(panel.acceptanceBox()->isVisible());
    ASSERT_TRUE(companion.send(linkMessage(1, Dictionary{{"Model", "iPad4,1"}, {"Name", "Lab <b>iPad</b>"}})));
    ASSERT_TRUE(companion.send(linkMessage(3)));
    // The box opens on connection, before the device has given its name, so the question is read
    // only once the name is in it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel.acceptanceQuestion()->text().contains("Lab"); }, 5000));
    EXPECT_EQ(panel.acceptanceQuestion()->text(),
              "The device \u201CLab <b>iPad</b>\u201D (iPad4,1) at 127.0.0.1 asks to link to this computer. "
              "Nothing it asks is done until you accept it.");
    EXPECT_EQ(panel.acceptanceQuestion()->textFormat(), Qt::PlainText);
    // Neither message is answered while the question stands open.
    EXPECT_TRUE(companion.receiveUntilQuiet(200).isEmpty());
    EXPECT_FALSE(panel.deviceName()->isEnabled());
    EXPECT_EQ(dialogs.progressShown, 0);
    panel.resize(panel.sizeHint());
    test::keepSizedPicture(panel, QStringLiteral("iOSIntegrationPanel-accept"));

    QTest::mouseClick(panel.acceptButton(), Qt::LeftButton);
    EXPECT_FALSE(panel.acceptanceBox()->isVisible());
    // The two requests were held, not dropped, and are answered in the order they came: 5 for
    // message 1, then 6 for message 3.
    EXPECT_EQ(companion.receive(), linkMessage(5));
    EXPECT_EQ(companion.receive(), linkMessage(6));
    EXPECT_EQ(panel.deviceName()->text(), "Lab <b>iPad</b>");
    EXPECT_EQ(dialogs.progressShown, 1);
    companion.close();
    ASSERT_TRUE(waitForTitle("Remote Control"));

    // The same device again: served at once.
    test::FakeCompanion again;
    connectCompanion(again, false);
    // The second companion has sent neither model nor name at this point, so it is recognised from
    // the connection alone.
    EXPECT_FALSE(panel.acceptanceBox()->isVisible());
    ASSERT_TRUE(again.send(linkMessage(0)));
    EXPECT_EQ(again.receive(), linkMessage(0));
    again.close();
    ASSERT_TRUE(waitForTitle("Remote Control"));
}

TEST_F(iOSPanelLink, ARefusedDeviceIsDisconnected)
{
    connectCompanion(companion, false);
    ASSERT_TRUE(panel.acceptanceBox()->isVisible());
    // Sent before the refusal, so a request is already waiting when the link is closed; it must
    // not start the progress.
    ASSERT_TRUE(companion.send(linkMessage(3)));
    QTest::mouseClick(panel.refuseButton(), Qt::LeftButton);
    EXPECT_TRUE(companion.waitForEnd());
    EXPECT_FALSE(panel.acceptanceBox()->isVisible());
    EXPECT_EQ(start()->text(), "Remote Control");
    EXPECT_TRUE(start()->isEnabled());
    EXPECT_EQ(dialogs.progressShown, 0);
    EXPECT_TRUE(dialogs.alerts.empty());
}

TEST_F(iOSPanelLink, AnOverLongFrameClosesTheLink)
{
    connectCompanion();
    QByteArray length(4, '\0');
    // One above the limit, and no body follows: the link has to close on the length alone instead
    // of waiting for the bytes.
    qToLittleEndian<quint32>(kRemoteFrameLimit + 1, length.data());
    ASSERT_TRUE(companion.sendBytes(length));
    EXPECT_TRUE(waitForTitle("Remote Control"));
    EXPECT_TRUE(start()->isEnabled());
    EXPECT_TRUE(companion.waitForEnd());
}

TEST_F(iOSPanelLink, AServiceThatCannotBePublishedIsAModalWarning)
{
    publications.refuse = true;
    QTest::mouseClick(start(), Qt::LeftButton);
    // The button returns to its first title, so the user can try again.
    EXPECT_EQ(start()->text(), "Remote Control");
    ASSERT_EQ(dialogs.alerts.size(), 1u);
    EXPECT_EQ(dialogs.alerts[0].title, "Failed advertising server");
    EXPECT_EQ(dialogs.alerts[0].message, "Check your networking configuration.");
    EXPECT_EQ(dialogs.alerts[0].buttons, QStringList{"OK"});
}

TEST_F(iOSPanelLink, AColourCalibrationRedrawsTheDiagramAndStopsTheProgress)
{
    bus.attach(0x085C, 0x0400);
    ASSERT_TRUE(test::chooseItem(panel.cieDiagramPopup(), "CIE 1976 (2 deg)"));
    // Taken after the diagram was chosen, so that the choice itself is no part of the difference
    // found below.
    const QImage before = panel.ciediagramImageView()->pixmap().toImage();
    ASSERT_FALSE(before.isNull());
    connectCompanion();

    ASSERT_TRUE(companion.send(linkMessage(4, "All")));
    std::optional<Dictionary> answer;
    // Passes over other answers until command 6. If receive() gives nothing the loop ends too, and
    // the next check reports it.
    while ((answer = companion.receive()) && answer->intValue("command") != 6) {
    }
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(dialogs.progressShown, 1);
    EXPECT_FALSE(dialogs.progressOn);
    const QImage after = panel.ciediagramImageView()->pixmap().toImage();
    // Images of unequal size also compare as different; equal sizes show that the drawing changed
    // and not its scale.
    EXPECT_EQ(after.size(), before.size());
    EXPECT_NE(after, before);
}

}  // namespace
}  // namespace tp
