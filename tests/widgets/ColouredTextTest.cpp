/*
 * Appends coloured text to a rich and a plain text widget, then reads back the text, the logged
 * lines and the character formats.
 */
#include "model/files/Log.h"
#include "widgets/views/ColouredText_p.h"

#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextEdit>

using namespace tp;

namespace {

QTextCharFormat formatAt(QTextDocument* document, int position)
{
    QTextCursor cursor(document);
    // A cursor's charFormat is that of the character before it, so the character at position 0 is
    // read with the cursor at 1.
    cursor.setPosition(position + 1);
    return cursor.charFormat();
}

}  // namespace

TEST(ColouredText, AppendsColouredTextAndLogsItUnchanged)
{
    QTextEdit rich;
    QPlainTextEdit plain;
    LogCapture log;
    appendTextToTexViewAndLog(&rich, "Error in 100% of %@ cases\n", Qt::red, true, true);
    appendTextToTexViewAndLog(&rich, "quiet", Qt::blue, false, false);
    appendTextToTexView(&plain, "plain %d", Qt::black, false);

    // "quiet" was appended with its last flag false and is not logged. The logged line loses its
    // final newline, and the percent signs are kept as plain text.
    EXPECT_EQ(log.lines(), QStringList({"Error in 100% of %@ cases", "plain %d"}));
    EXPECT_EQ(rich.toPlainText(), "Error in 100% of %@ cases\nquiet");
    EXPECT_EQ(plain.toPlainText(), "plain %d");

    const QTextCharFormat error = formatAt(rich.document(), 0);
    EXPECT_EQ(error.foreground().color(), QColor(Qt::red));
    EXPECT_EQ(error.fontWeight(), QFont::Bold);
    const int quietStart = rich.toPlainText().indexOf("quiet");
    const QTextCharFormat quiet = formatAt(rich.document(), quietStart);
    EXPECT_EQ(quiet.foreground().color(), QColor(Qt::blue));
    EXPECT_NE(quiet.fontWeight(), QFont::Bold);
}
