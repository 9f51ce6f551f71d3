/*
 * Runs the experiment download against a local fake server, at two levels. The fixture's tests go
 * through AppController: the server address is put in the preferences, the sheet's two identifiers
 * are filled in, and the outcome is read from the alerts, the experiment tree and the captured
 * log. The tests of limits, certificate and timeout call ExperimentDownload::fetch directly with a
 * URL and read its optional reason text. In both cases a reply has to be registered with serve
 * before the request that asks for it.
 */
#include "app/common/DesignerLog.h"
#include "app/designer/AppController.h"
#include "app/designer/ExperimentDownload_p.h"
#include "app/store/ExperimentsStore.h"
#include "fakes/network/FakeDataServer.h"
#include "model/files/Log.h"
#include "model/values/PropertyListIO.h"
#include "support/app/ExperimentTrees.h"
#include "support/app/ScriptedDesignerDialogs.h"
#include "support/app/WithoutDemoExperiments.h"
#include "support/PreferenceValues.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace tp;
using namespace tp::test;

namespace {

// Distinctive enough to be searched for in log text: a line that contains it has leaked the
// customer identifier.
const QString customer = QStringLiteral("cust-SECRET42");

// Members are built in the order declared, which matters here: noDemos takes a path inside home,
// the constructor body needs the server's address, and designer takes dialogs by reference.
class ExperimentDownloadTest : public ::testing::Test {
protected:
    ExperimentDownloadTest()
    {
        prefs.setPrefsObject(server.baseAddress(), AppController::dataServerAddressKey);
        designer.loadExperimentsAtSetUp();
    }

    // Downloads the data identifier through the sheet; true when no alert came.
    bool download(const QString& customerID, const QString& dataID)
    {
        // Only the alerts are cleared, so the counts of beeps and the lists of shown and hidden
        // sheets run on over several downloads in one test.
        dialogs.alerts.clear();
        designer.downloadExperiments();
        designer.importCustomerID = customerID;
        designer.importDataID = dataID;
        designer.downloadSheetOK();
        return dialogs.alerts.empty();
    }

    TemporaryHome home;
    WithoutDemoExperiments noDemos{home.file("resources")};
    PreferenceValues prefs;
    FakeDataServer server;
    ScriptedDesignerDialogs dialogs;
    AppController designer{dialogs};
    LogCapture capture;
};

}  // namespace

TEST_F(ExperimentDownloadTest, ASetFromTheServerIsMergedIntoStorage)
{
    ASSERT_TRUE(server.isListening());
    // The two identifiers are joined with nothing between them, so the path asked for is
    // /cust-SECRET42lab-7.etspx.
    server.serve("/" + customer + "lab-7.etspx",
                 {200, plist::toData(setOf({experimentEntry("Downloaded", "00004")}))});
    int menuUpdates = 0;
    QObject::connect(&designer, &AppController::experimentMenuChanged, [&] { ++menuUpdates; });

    EXPECT_TRUE(download(customer, "lab-7"));
    EXPECT_EQ(picture(designer.treeData()->children()), "Storage[Downloaded],Trash[]");
    EXPECT_EQ(menuUpdates, 1);
    EXPECT_EQ(dialogs.shown, std::vector{DesignerDialogs::Sheet::Download});
    EXPECT_EQ(dialogs.hidden, std::vector{DesignerDialogs::Sheet::Download});

    // An https redirect is followed.
    server.serve("/" + customer + "moved.etspx",
                 {302, {}, {{"Location", (server.baseAddress() + customer + "lab-7.etspx").toLatin1()}}});
    // The same set arrives a second time and is added beside the first, not put in its place,
    // hence two entries of one name.
    EXPECT_TRUE(download(customer, "moved"));
    EXPECT_EQ(picture(designer.treeData()->children()), "Storage[Downloaded,Downloaded],Trash[]");
}

TEST_F(ExperimentDownloadTest, EveryFailureGivesTheAlertAndNoLineShowsTheCustomer)
{
    const QByteArray set = plist::toData(setOf({experimentEntry("Downloaded", "00004")}));
    // The body is the same small valid set; only the declared length of 70000000 is excessive.
    server.serve("/" + customer + "huge.etspx",
                 {200, set, {{"Content-Length", "70000000"}}, false});
    server.serve("/" + customer + "to-http.etspx",
                 {302, {}, {{"Location", QByteArray("http://localhost:") +
                                             QByteArray::number(server.port()) + "/x.etspx"}}});
    server.serve("/" + customer + "garbage.etspx", {200, "<plist><dict><key>"});
    struct Case {
        const char* what;
        QString base;
        QString customerID;
        QString dataID;
    };
    const Case cases[] = {
        {"missing set (404)", server.baseAddress(), customer, "absent"},
        {"oversized body", server.baseAddress(), customer, "huge"},
        {"redirect to http", server.baseAddress(), customer, "to-http"},
        {"garbage body", server.baseAddress(), customer, "garbage"},
        {"http address", QStringLiteral("http://localhost:%1/").arg(server.port()), customer, "lab-7"},
        {"identifier with a slash", server.baseAddress(), customer, "../lab-7"},
        {"identifiers running on into the host name", QStringLiteral("https://localhost"), customer,
         "lab-7"},
        {"customer identifier with a slash", server.baseAddress(), "a/" + customer, "lab-7"},
    };
    for (const Case& c : cases) {
        // The designer already exists here, so the address has to be read from the preferences at
        // each download.
        prefs.setPrefsObject(c.base, AppController::dataServerAddressKey);
        EXPECT_FALSE(download(c.customerID, c.dataID)) << c.what;
        // Stops the test here if there is no alert, because front() on an empty list is undefined.
        ASSERT_EQ(dialogs.alerts.size(), 1u) << c.what;
        EXPECT_EQ(dialogs.alerts.front().title, "Could not download the data!");
        EXPECT_EQ(dialogs.alerts.front().message, "Check your log-in information and retry...");
        EXPECT_EQ(dialogs.alerts.front().buttons, QStringList{"Continue"});
    }
    EXPECT_EQ(dialogs.beeps, int(std::size(cases)));
    EXPECT_EQ(picture(designer.treeData()->children()), "Storage[],Trash[]");
    // Proves that failures are logged with the server's address; without it, the search for the
    // customer below would also pass on an empty log.
    EXPECT_TRUE(capture.contains("Could not import data from https://localhost:"));
    for (const QString& line : capture.lines())
        EXPECT_FALSE(line.contains(customer)) << line.toStdString();
    EXPECT_FALSE(designer.designerLog().plainText().contains(customer));
}

TEST_F(ExperimentDownloadTest, WithoutAServerTheDownloadIsOff)
{
    // The address is emptied after the designer was built. The sheet must stay closed even when
    // the action is called without asking canDownloadExperiments first.
    prefs.setPrefsObject({}, AppController::dataServerAddressKey);
    EXPECT_FALSE(designer.canDownloadExperiments());
    designer.downloadExperiments();
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(ExperimentDownloadTest, ABodyWithoutLengthIsCutAtTheBound)
{
    server.serve("/stream.etspx", {200, QByteArray(5000, 'x'), {}, false});
    QString reason;
    ExperimentDownloadLimits limits;
    limits.maximumBytes = 1000;
    EXPECT_FALSE(ExperimentDownload::fetch(QUrl(server.baseAddress() + "stream.etspx"), limits, &reason));
    EXPECT_TRUE(reason.contains("larger than 1000 bytes")) << reason.toStdString();
    // The bound is inclusive: 5000 bytes pass a maximum of 5000.
    limits.maximumBytes = 5000;
    const auto body = ExperimentDownload::fetch(QUrl(server.baseAddress() + "stream.etspx"), limits);
    ASSERT_TRUE(body);
    EXPECT_EQ(body->size(), 5000);
}

TEST(ExperimentDownload, AServerWhoseCertificateIsNotTrustedGivesNothing)
{
    // Has to be copied before the server is built, since the copy taken after it is the one under
    // which the fetch succeeds.
    const QSslConfiguration untrusting = QSslConfiguration::defaultConfiguration();
    FakeDataServer server;
    server.serve("/set.etspx", {200, plist::toData(setOf({experimentEntry("Downloaded")}))});
    // The control: the same address works under the present configuration, so the refusal below
    // comes from the swapped one.
    ASSERT_TRUE(ExperimentDownload::fetch(QUrl(server.baseAddress() + "set.etspx"), {}));

    const QSslConfiguration trusting = QSslConfiguration::defaultConfiguration();
    QSslConfiguration::setDefaultConfiguration(untrusting);
    QString reason;
    EXPECT_FALSE(ExperimentDownload::fetch(QUrl(server.baseAddress() + "set.etspx"), {}, &reason));
    EXPECT_FALSE(reason.isEmpty());
    // The default configuration is shared by the whole process, so it is put back for later tests.
    // The checks before it are EXPECT, not ASSERT, so that a failure still reaches this line.
    QSslConfiguration::setDefaultConfiguration(trusting);
}

TEST_F(ExperimentDownloadTest, AServerThatNeverAnswersIsGivenUpOnInTime)
{
    server.serve("/silent.etspx", {0});
    ExperimentDownloadLimits limits;
    // A short limit, so that the test waits a fraction of a second for the reply that does not
    // come.
    limits.timeoutMs = 300;
    QString reason;
    EXPECT_FALSE(ExperimentDownload::fetch(QUrl(server.baseAddress() + "silent.etspx"), limits, &reason));
    EXPECT_FALSE(reason.isEmpty());
}
