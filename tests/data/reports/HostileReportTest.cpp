// An imported experiment cannot put markup or script into a report: every name and property is
// shown as the text it is, in the view and in the saved file, and the view asks for nothing
// outside the report.
#include "data/reports/ReportController.h"
#include "data/reports/ReportPane.h"
#include "data/reports/ReportView.h"
#include "model/files/Log.h"
#include "support/TestEnvironment.h"
#include "support/data/ReportFixtures.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QComboBox>
#include <QImage>
#include <QPushButton>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>

using namespace tp;

namespace {

// The angle brackets and the single quotes matter separately: the saved file is expected to escape
// the brackets as &lt; and &gt; but to keep the quotes as they are.
const QString script = QStringLiteral("<script>alert('x')</script>");
const QString remoteImage = QStringLiteral("<img src=\"http://tracker.example/p.png\">");

// Every picture the document holds.
QStringList imagesOf(const QTextDocument& document)
{
    QStringList images;
    // Qt keeps a picture as a character with an image format, so a tag that had been parsed would
    // show up here and not in the plain text. Fragments have to be visited one by one because the
    // format belongs to them, not to the block.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment)
            if (fragment.fragment().charFormat().isImageFormat())
                images.append(fragment.fragment().charFormat().toImageFormat().name());
    return images;
}

}  // namespace

TEST(HostileReport, NamesAndPropertiesStayTextInTheViewAndInTheSavedFile)
{
    test::TemporaryHome home;
    LogCapture log;
    Dictionary experiment = test::experimentProperties();
    // The title is the node's name; the version is a property text shown in the header.
    experiment.setValue("ExpVersion", script);
    experiment.setValue("AuthorName", remoteImage);
    experiment.setValue("AuthorAffiliation", "Smith & \"Sons\"");
    // The placeholder syntax sits inside a property on purpose. The text expected below is
    // "$VERSION<a href...": the brackets and the space after them go, but the word is not replaced
    // by the version text set above.
    experiment.setValue("ExpDescription", "$[VERSION] <a href=\"http://x.example\">link</a>");
    Dictionary stimulus = test::fixtureProperties("Visual Stimulus", "Basic");
    stimulus.setValue("ShapeType", "<style>body{display:none}</style>");
    // This value would end an emphasis and start bold type if it were inserted raw; the search for
    // "<b>" in the saved file covers it.
    stimulus.setValue("NameLevel", "</em><b>");
    const Dictionary tree = test::eventEntry(
        "Study <i>one</i>", "Experiment", experiment,
        {test::eventEntry("<iframe src=x>", "Visual Stimulus", stimulus, {}, false)});
    const TreeNode::Ptr root = SimpleTreeNode::treeFromDictionary(tree);

    test::FakeReportDesigner designer;
    designer.selected = root->childAtIndex(0);
    ReportController controller(designer, std::make_unique<test::FakeReportEnvironment>());
    ReportPane pane(controller);
    // The entry is looked up by its data, so the order of the list can change without breaking the
    // test.
    pane.reportTypePopUp()->setCurrentIndex(pane.reportTypePopUp()->findData(int(ReportController::WholeExperiment)));
    // Requests made while the pane was built are dropped here, so that the check after generating
    // counts only what the report itself asked for.
    pane.view()->clearRequestedResources();
    pane.generateButton()->click();

    // Plain text holds no markup: a tag that had been parsed would be missing from it, so finding
    // the tag's characters here shows that it was taken as text.
    const QString shown = pane.view()->toPlainText();
    for (const QString& text : {script, remoteImage, QStringLiteral("Smith & \"Sons\""),
                                QStringLiteral("$VERSION<a href=\"http://x.example\">link</a>"),
                                QStringLiteral("<style>body{display:none}</style>"), QStringLiteral("<iframe src=x>")})
        EXPECT_TRUE(shown.contains(text)) << text.toStdString() << "\n" << shown.toStdString();
    EXPECT_TRUE(imagesOf(*pane.view()->document()).isEmpty());
    EXPECT_TRUE(pane.view()->requestedResources().isEmpty()) << pane.view()->requestedResources().size();

    const QString path = home.file("report.html");
    // The path must be queued before saving, because the fake designer answers the save panel from
    // this list.
    designer.savePanelAnswers = {path};
    controller.saveASHTML();
    const QString saved = QString::fromUtf8(test::readFile(path));
    // The search strings are narrow for a reason: "<b>" does not match "<body" or "<br", and
    // "<style>body" matches the property's element without forbidding a style sheet that the
    // report writes itself.
    for (const char* element : {"<script", "<img", "<iframe", "<style>body", "<a ", "<b>", "<i>"})
        EXPECT_FALSE(saved.contains(QLatin1String(element), Qt::CaseInsensitive)) << element;
    EXPECT_TRUE(saved.contains("&lt;script&gt;alert('x')&lt;/script&gt;"));
    EXPECT_TRUE(saved.contains("Smith &amp; &quot;Sons&quot;"));
    EXPECT_TRUE(saved.contains("&lt;a href=&quot;http://x.example&quot;&gt;link&lt;/a&gt;"));
}

TEST(HostileReport, TheViewLoadsOnlyItsOwnPicturesAndTheApplicationsResources)
{
    ReportView view;
    QImage dot(2, 2, QImage::Format_RGB32);
    dot.fill(Qt::green);
    QByteArray png;
    // The picture is encoded in memory, so the data address below carries the whole PNG and needs
    // neither a file nor a network.
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    dot.save(&buffer, "PNG");
    const QUrl picture(QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64()));
    EXPECT_FALSE(view.loadResource(QTextDocument::ImageResource, picture).value<QImage>().isNull());
    EXPECT_FALSE(view.loadResource(QTextDocument::HtmlResource,
                                   QUrl(QStringLiteral("Report Templates/Header.html"))).toByteArray().isEmpty());
    // The relative address matters as much as the absolute ones: the template above is relative
    // too, so being relative cannot be what lets a resource load.
    for (const char* address : {"http://tracker.example/p.png", "https://x.example/", "file:///etc/passwd",
                                "../../../../etc/passwd", "ftp://x.example/y"})
        EXPECT_FALSE(view.loadResource(QTextDocument::ImageResource, QUrl(QString::fromLatin1(address))).isValid())
            << address;
    // One picture, one template and five refused addresses make 7. Refused requests are recorded
    // too, so the empty list in the test above means that nothing was even asked for.
    EXPECT_EQ(view.requestedResources().size(), 7);
}
