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
    void setProgressShown(bool on) override
    {
        test::ScriptedDialogs::setProgressShown(on);
        progressOn = on;
    }
    bool progressOn = false;
};

class iOSPanelLink : public ::testing::Test {
protected:
    void SetUp() override
    {
        panel.controller().remoteSession().setRemoteDelay(0.004);
        panel.resize(900, 600);
        panel.show();
    }
    void TearDown() override { stopSpyder4ColorVision(); }

    QPushButton* start() const { return panel.startButton(); }
    bool waitForTitle(const char* title) const
    {
        return QTest::qWaitFor([&] { return start()->text() == QLatin1String(title); }, 5000);
    }
    // Starts the link and connects the companion, which takes the greeting.
    void connectCompanion()
    {
        QTest::mouseClick(start(), Qt::LeftButton);
        ASSERT_EQ(start()->text(), "Waiting...");
        ASSERT_NE(publications.last(), nullptr);
        ASSERT_TRUE(companion.connectTo(publications.last()->port));
        ASSERT_TRUE(waitForTitle("Connected"));
        ASSERT_EQ(companion.receive(), linkMessage(0));
    }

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
    EXPECT_EQ(companion.receive(), linkMessage(5));
    for (QLabel* field : {panel.deviceType(), panel.deviceName(), panel.deviceResolution(), panel.deviceBrightness()}) {
        EXPECT_TRUE(field->isEnabled());
        EXPECT_EQ(field->textFormat(), Qt::PlainText);
    }
    EXPECT_EQ(panel.deviceType()->text(), "iPad4,1");
    EXPECT_EQ(panel.deviceName()->text(), "<b>lab</b>");
    EXPECT_EQ(panel.deviceResolution()->text(), "2048 x 1536");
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

TEST_F(iOSPanelLink, AnOverLongFrameClosesTheLink)
{
    connectCompanion();
    QByteArray length(4, '\0');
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
    const QImage before = panel.ciediagramImageView()->pixmap().toImage();
    ASSERT_FALSE(before.isNull());
    connectCompanion();

    ASSERT_TRUE(companion.send(linkMessage(4, "All")));
    std::optional<Dictionary> answer;
    while ((answer = companion.receive()) && answer->intValue("command") != 6) {
    }
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(dialogs.progressShown, 1);
    EXPECT_FALSE(dialogs.progressOn);
    const QImage after = panel.ciediagramImageView()->pixmap().toImage();
    EXPECT_EQ(after.size(), before.size());
    EXPECT_NE(after, before);
}

}  // namespace
}  // namespace tp
