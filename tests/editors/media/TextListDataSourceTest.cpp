// The text-list pane's logic and its rich-text reader: the old single text, fonts that do not
// exist, the lock, the preview's background, and lists loaded from RTF and RTFD files, hostile
// ones included.

#include "editors/media/RichTextReader_p.h"
#include "editors/media/TextListDataSource_p.h"
#include "model/files/Log.h"
#include "model/services/AppServices.h"
#include "model/values/ValueStrings.h"
#include "support/editors/RecordingDesignerServices.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tp {
namespace {

// The designer comes before the pane, which is constructed from it. Each test gets its own folder
// and an empty list.
class TextListDataSourceTest : public ::testing::Test {
protected:
    QString file(const QString& name, const QByteArray& contents)
    {
        const QString path = folder.filePath(name);
        // Creates the parent folders first, so that a name such as bundle.rtfd/TXT.rtf can be
        // written in one call.
        QDir().mkpath(QFileInfo(path).path());
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        // The data reaches the disk when out is destroyed on return, so callers can read the file
        // straight away.
        out.write(contents);
        return path;
    }
    QStringList texts() const
    {
        QStringList names;
        for (const Value& entry : pane.items())
            names << entry.toDictionary().stringValue("textName");
        return names;
    }

    QTemporaryDir folder;
    test::RecordingDesignerServices designer;
    TextListDataSource pane{designer};
};

TEST_F(TextListDataSourceTest, AnOldSingleTextBecomesTheFirstEntry)
{
    // The old form keeps one text directly in the event. It becomes the first element of TextList,
    // and TextToDisplay is removed so that it cannot be converted twice.
    Dictionary properties{{"TextToDisplay", "Hello"}, {"TextFont", "Courier 20"}, {"TextColor", "1.;0.;0.;1."}};
    pane.setDefaultDict(properties);
    EXPECT_FALSE(properties.contains("TextToDisplay"));
    const Array list = properties.arrayValue("TextList");
    ASSERT_EQ(list.count(), 1);
    // Comparing whole dictionaries shows that the entry gets these three keys and no others.
    EXPECT_EQ(list.at(0).toDictionary(),
              (Dictionary{{"textName", "Hello"}, {"TextFont", "Courier 20"}, {"TextColor", "1.;0.;0.;1."}}));
    EXPECT_EQ(properties.stringValue("Duration"), QStringLiteral("1."));
    EXPECT_EQ(properties.stringValue("PresentationMode"), QStringLiteral("All Simultaneous"));

    // Without a stored font or colour, the entry takes the application's default font and opaque
    // white.
    Dictionary fresh{{"TextToDisplay", "Hi"}};
    pane.setDefaultDict(fresh);
    const Dictionary entry = fresh.arrayValue("TextList").at(0).toDictionary();
    EXPECT_EQ(entry.stringValue("TextFont"), appServices().getDefaultFont());
    EXPECT_EQ(entry.stringValue("TextColor"), QStringLiteral("1.;1.;1.;1."));
}

TEST_F(TextListDataSourceTest, AFontThatDoesNotExistShowsTheDefaultNameAtItsSize)
{
    const QString defaultName = getFontNamefromString(appServices().getDefaultFont());
    Dictionary entry{{"textName", "x"}, {"TextFont", "NoSuchFontAnywhere 24"}};
    // Showing the entry corrects it as well: the unknown name is replaced by the default one in
    // the control and in the entry, while the size of 24 is kept.
    pane.setTextList(Array{entry}, QString());
    EXPECT_EQ(pane.fontText, defaultName + " 24");
    EXPECT_EQ(entry.stringValue("TextFont"), defaultName + " 24");
    EXPECT_EQ(pane.preview().font.pixelSize(), 24);

    const int defaultSize = getFontSizefromString(appServices().getDefaultFont());
    // With no size in the text, the default size is used. An empty text also gives the default
    // size.
    EXPECT_EQ(TextListDataSource::resolveFont("NoSuchFontAnywhere").text, fontString(defaultName, defaultSize));
    EXPECT_EQ(TextListDataSource::resolveFont(QString()).font.pixelSize(), defaultSize);
}

TEST_F(TextListDataSourceTest, WithoutABackgroundThePreviewIsMidGrey)
{
    // The text is red, so a corner pixel with equal red and green shows the background and not the
    // letter. Mid grey is half of 255, about 127.
    pane.setTextList(Array{Dictionary{{"textName", "A"}, {"TextColor", "1.;0.;0.;1."}}}, QString());
    ASSERT_TRUE(pane.preview().shown);
    EXPECT_EQ(pane.preview().text, QStringLiteral("A"));
    QImage image(40, 40, QImage::Format_RGB32);
    QPainter painter(&image);
    pane.drawPreview(painter, image.rect());
    // Painting has to be finished before the image's pixels are read.
    painter.end();
    EXPECT_NEAR(qRed(image.pixel(0, 0)), 127, 1);
    EXPECT_NEAR(qGreen(image.pixel(0, 0)), 127, 1);

    pane.setTextList(Array{Dictionary{{"textName", "A"}}}, "0.;0.;1.;1.");
    EXPECT_EQ(pane.backgroundColor(), QColor(0, 0, 255));
}

TEST_F(TextListDataSourceTest, TheLockStopsCellEditing)
{
    pane.addText();
    EXPECT_EQ(texts(), QStringList{"untitled"});
    EXPECT_EQ(pane.title(), QStringLiteral("Text List (1 items)"));
    // The lock acts in two places: the cell refuses to open for editing, and a value that arrives
    // anyway is dropped.
    pane.locked = true;
    EXPECT_FALSE(pane.shouldEditCell("textName", 0));
    pane.setObjectValue(QStringLiteral("typed"), "textName", 0);
    EXPECT_EQ(texts(), QStringList{"untitled"});
    pane.locked = false;
    EXPECT_TRUE(pane.shouldEditCell("textName", 0));
    // Once unlocked, the edit reaches the entry and the preview together.
    pane.setObjectValue(QStringLiteral("typed"), "textName", 0);
    EXPECT_EQ(texts(), QStringList{"typed"});
    EXPECT_EQ(pane.preview().text, QStringLiteral("typed"));
}

TEST_F(TextListDataSourceTest, NewEntriesTakeTheControlsAndColourAndFontReachTheSelection)
{
    // The controls are set before addText, because a new entry copies the font and colour they
    // show at that moment.
    pane.fontText = "Times-Roman 30";
    pane.textColor = QColor(255, 0, 0);
    pane.addText();
    pane.addText();
    const Dictionary first = pane.items().at(0).toDictionary();
    EXPECT_EQ(first.stringValue("TextColor"), QStringLiteral("1.000000;0.000000;0.000000;1.000000"));
    EXPECT_EQ(first.stringValue("PositionCoordinates"), QStringLiteral("Cartesian"));
    // The second addText left row 1 selected, so green goes to that entry and the first stays red.
    pane.updateTextColor(QColor(0, 255, 0));
    EXPECT_EQ(pane.items().at(1).toDictionary().stringValue("TextColor"),
              QStringLiteral("0.000000;1.000000;0.000000;1.000000"));
    EXPECT_EQ(first.stringValue("TextColor"), QStringLiteral("1.000000;0.000000;0.000000;1.000000"));
}

TEST_F(TextListDataSourceTest, RichTextFilesGiveOneEntryPerLine)
{
    struct Case {
        const char* name;
        QByteArray source;
        QStringList lines;
    };
    const Case cases[] = {
        {"plain.rtf", "{\\rtf1\\ansi{\\fonttbl\\f0\\fswiss Helvetica;}{\\colortbl;\\red255\\green0\\blue0;}\n"
                      "\\f0\\fs24 \\cf0 one\\\ntwo\\par three}",
         {"one", "two", "three"}},
        {"ending.rtf", "{\\rtf1 Hello\\\nWorld\\\n}", {"Hello", "World", ""}},
        {"escapes.rtf", "{\\rtf1 caf\\'e9 \\{x\\} a\\\\b\\tab c\\~d\\emdash e}", {"caf\u00e9 {x} a\\b\tc\u00a0d\u2014e"}},
        {"unicode.rtf", "{\\rtf1\\uc1 \\u8364?5 \\u-3913?\\uc0 \\u955 x}", {"\u20ac5 \uf0b7\u03bbx"}},
        {"nested.rtf", "{\\rtf1 a{\\b b{\\i c}}{\\*\\generator Ignored;}{\\info{\\title T}}d}", {"abcd"}},
    };
    for (const Case& c : cases) {
        // Each load replaces the whole list, so the cases need no clearing in between.
        ASSERT_TRUE(pane.loadTextList(file(c.name, c.source))) << c.name;
        EXPECT_EQ(texts(), c.lines) << c.name;
    }
    // An RTFD document is a folder, and its text is read from TXT.rtf inside it.
    file("bundle.rtfd/TXT.rtf", "{\\rtf1 first\\par second}");
    ASSERT_TRUE(pane.loadTextList(folder.filePath("bundle.rtfd")));
    EXPECT_EQ(texts(), (QStringList{"first", "second"}));
}

TEST_F(TextListDataSourceTest, HostileRichTextChangesNothing)
{
    // This entry is the witness: after each refused file the list must still hold it, so nothing
    // may be replaced before the whole file has been read successfully.
    pane.addText();
    QByteArray deep = "{\\rtf1 ";
    // One hundred thousand nested groups, all properly closed, so the depth alone has to cause the
    // refusal. A reader that called itself for each group could run out of stack here.
    deep += QByteArray(100000, '{');
    deep += "x";
    deep += QByteArray(100000, '}');
    deep += "}";
    QByteArray big = "{\\rtf1 ";
    // The letters alone fill the permitted size, so the header and the closing brace push the file
    // over the limit.
    big += QByteArray(kMaxRichTextFileSize, 'a');
    big += "}";
    // The remaining three are small but malformed: groups left open, more closing braces than
    // opening ones, and text without an RTF header.
    for (const auto& [name, source] : {std::pair{"deep.rtf", deep}, std::pair{"big.rtf", big},
                                       std::pair{"open.rtf", QByteArray("{\\rtf1 {{{ x")},
                                       std::pair{"closed.rtf", QByteArray("{\\rtf1 x}}}")},
                                       std::pair{"notrtf.rtf", QByteArray("plain words")}}) {
        // The capture is made anew for each file, so exactly one log line is expected per refusal.
        LogCapture log;
        EXPECT_FALSE(pane.loadTextList(file(name, source))) << name;
        EXPECT_EQ(log.lines().size(), 1) << name;
        EXPECT_EQ(texts(), QStringList{"untitled"}) << name;
    }
    LogCapture log;
    // A path that does not exist is refused in the same way and leaves the list as it was.
    EXPECT_FALSE(pane.loadTextList(folder.filePath("absent.rtf")));
    EXPECT_EQ(texts(), QStringList{"untitled"});
}

}  // namespace
}  // namespace tp
