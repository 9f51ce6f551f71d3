/*
 * Reads RTF into plain text in a single pass over its bytes. The parser keeps a stack of groups,
 * each with its own skipping state, and sends every character, whether a plain byte, an escape or
 * a control word, through append, which decides whether it reaches the output. The entry points
 * test the file size and the opening of the source before parsing. A failure gives no text at all,
 * not the part read so far.
 */
#include "editors/media/RichTextReader_p.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

namespace tp {
namespace {

// Destinations whose text is not part of the document's text.
constexpr std::array<std::string_view, 28> kSkippedDestinations{
    "fonttbl",  "colortbl",   "stylesheet", "info",      "pict",       "header",       "headerl",
    "headerr",  "headerf",    "footer",     "footerl",   "footerr",    "footerf",      "footnote",
    "fldinst",  "listtable",  "listoverridetable", "rsidtbl", "generator", "xmlnstbl", "themedata",
    "colorschememapping", "datastore", "latentstyles", "object", "NeXTGraphic", "expandedcolortbl", "filetbl",
};

// Control words that stand for characters.
struct WordCharacter {
    // The word without its backslash; it is compared whole, so "par" does not match "pard".
    std::string_view word;
    char16_t character;
};
// Cells end in a tab and rows in a line break, so "a\cell b\cell\row" becomes a, tab, b, tab, line
// break.
constexpr std::array<WordCharacter, 14> kWordCharacters{{
    {"par", u'\n'},
    {"line", u'\n'},
    {"sect", u'\n'},
    {"page", u'\n'},
    {"row", u'\n'},
    {"tab", u'\t'},
    {"cell", u'\t'},
    {"emdash", u'\u2014'},
    {"endash", u'\u2013'},
    {"bullet", u'\u2022'},
    {"lquote", u'\u2018'},
    {"rquote", u'\u2019'},
    {"ldblquote", u'\u201C'},
    {"rdblquote", u'\u201D'},
}};

// Windows-1252 for the bytes 0x80 to 0x9F; the others are Latin-1.
constexpr std::array<char16_t, 32> kCp1252High{
    u'\u20AC', u'\uFFFD', u'\u201A', u'\u0192', u'\u201E', u'\u2026', u'\u2020', u'\u2021',
    u'\u02C6', u'\u2030', u'\u0160', u'\u2039', u'\u0152', u'\uFFFD', u'\u017D', u'\uFFFD',
    u'\uFFFD', u'\u2018', u'\u2019', u'\u201C', u'\u201D', u'\u2022', u'\u2013', u'\u2014',
    u'\u02DC', u'\u2122', u'\u0161', u'\u203A', u'\u0153', u'\uFFFD', u'\u017E', u'\u0178',
};

// Bytes outside 0x80 to 0x9F are their own code points: 0xE9 gives U+00E9. The range test also
// keeps the index within the 32 entries.
char16_t fromCodePage(unsigned char byte)
{
    return byte >= 0x80 && byte < 0xA0 ? kCp1252High[byte - 0x80] : char16_t(byte);
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// ASCII letters only, whatever the locale: the first other byte ends a control word.
bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Good for one run, since the position, the group stack and the output are never reset. It views
// the source without copying it, so the byte array must outlive the parser.
class Parser {
public:
    explicit Parser(const QByteArray& source) : text(source.constData(), std::size_t(source.size())) {}

    std::optional<QString> run(QString* error)
    {
        // A base entry stands for the level outside all groups, so back() is valid throughout and
        // the real depth is size() - 1. It is not fresh, so no destination can begin there.
        groups.push_back({false, 1, false});
        while (at < text.size()) {
            const char c = text[at];
            if (c == '{') {
                // Tested before the push: with the bound at 512, the 512th nested group still
                // opens and the 513th fails.
                if (int(groups.size()) > kMaxRichTextGroupDepth)
                    return fail(error, QStringLiteral("groups nested deeper than %1").arg(kMaxRichTextGroupDepth));
                groups.push_back({groups.back().skipped, groups.back().unicodeSkip, true});
                ++at;
            } else if (c == '}') {
                if (groups.size() <= 1)
                    return fail(error, QStringLiteral("a group closed that was not opened"));
                groups.pop_back();
                ++at;
            } else if (c == '\\') {
                ++at;
                controlSequence();
            } else {
                ++at;
                // Bare line breaks only lay out the source; those of the text come as control
                // words or as an escaped line break.
                if (c != '\r' && c != '\n')
                    append(fromCodePage(static_cast<unsigned char>(c)));
            }
        }
        // One group left open is accepted once \rtf was read, so a file lacking just its final
        // brace still gives its text. Two left open fail.
        if (groups.size() > 2 || (groups.size() == 2 && !sawDocumentGroup))
            return fail(error, QStringLiteral("%1 groups left open").arg(groups.size() - 1));
        return out;
    }

private:
    struct Group {
        bool skipped;
        int unicodeSkip;
        bool fresh;  // no control word read yet: a destination may still begin
    };

    std::optional<QString> fail(QString* error, const QString& reason)
    {
        if (error)
            *error = reason;
        return std::nullopt;
    }

    void append(char16_t character)
    {
        groups.back().fresh = false;
        if (pendingSkip > 0) {
            --pendingSkip;
            return;
        }
        if (!groups.back().skipped)
            out.append(QChar(character));
    }

    void controlSequence()
    {
        // The position is just past the backslash; a backslash that ends the source gives nothing.
        if (at >= text.size())
            return;
        const char c = text[at];
        if (!isLetter(c)) {
            controlSymbol(c);
            return;
        }
        const std::size_t start = at;
        while (at < text.size() && isLetter(text[at]))
            ++at;
        const std::string_view word = text.substr(start, at - start);
        bool hasParameter = false;
        long parameter = 0;
        bool negative = false;
        if (at < text.size() && text[at] == '-') {
            negative = true;
            ++at;
        }
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
            hasParameter = true;
            // Parameters are 16-bit in the format; longer digit runs are held, not overflowed.
            if (parameter < 1000000)
                parameter = parameter * 10 + (text[at] - '0');
            ++at;
        }
        if (negative)
            parameter = -parameter;
        // One space after a word is its delimiter and not text; a second space would be kept.
        if (at < text.size() && text[at] == ' ')
            ++at;
        controlWord(word, hasParameter, parameter);
    }

    void controlSymbol(char c)
    {
        // Moves past the symbol first, so that the hex digits of \' are read from the current
        // position.
        ++at;
        switch (c) {
        case '\\':
        case '{':
        case '}': append(char16_t(c)); break;
        case '~': append(u'\u00A0'); break;
        case '_': append(u'\u2011'); break;
        case '\r':
        case '\n': append(u'\n'); break;
        case '*':
            // Works only at the start of a group. fresh stays set, so the word that follows is
            // still read as the group's first.
            if (groups.back().fresh)
                groups.back().skipped = true;
            break;
        case '\'': {
            const int high = at < text.size() ? hexDigit(text[at]) : -1;
            const int low = at + 1 < text.size() ? hexDigit(text[at + 1]) : -1;
            // \'e9 gives 14 * 16 + 9 = 233, which is U+00E9. Unless both digits are valid nothing
            // more is consumed, and what follows is read as ordinary text.
            if (high >= 0 && low >= 0) {
                at += 2;
                append(fromCodePage(static_cast<unsigned char>(high * 16 + low)));
            }
            break;
        }
        default: break;  // "\-" optional hyphens and unknown symbols give nothing
        }
    }

    void controlWord(std::string_view word, bool hasParameter, long parameter)
    {
        Group& group = groups.back();
        const bool wasFresh = group.fresh;
        // Any word ends the fresh state, so a destination name counts only as the first word of
        // its group.
        group.fresh = false;
        if (word == "rtf") {
            sawDocumentGroup = true;
            return;
        }
        if (word == "uc") {
            // Holds for this group and those opened inside it; without a number the count is 1.
            group.unicodeSkip = hasParameter ? int(std::clamp(parameter, 0L, 16L)) : 1;
            return;
        }
        if (word == "u" && hasParameter) {
            // Codes above 32767 are written as negative 16-bit numbers: -3913 + 65536 = 61623, or
            // 0xF0B7.
            const long code = parameter < 0 ? parameter + 65536 : parameter;
            pendingSkip = 0;
            append(char16_t(code & 0xFFFF));
            pendingSkip = group.unicodeSkip;
            return;
        }
        if (wasFresh)
            for (std::string_view skipped : kSkippedDestinations)
                if (word == skipped) {
                    // Lasts until the group closes. Its content is still parsed, so that its
                    // braces stay balanced.
                    group.skipped = true;
                    return;
                }
        // Words found in neither table, such as those for fonts and styles, add nothing to the
        // text.
        for (const WordCharacter& entry : kWordCharacters)
            if (word == entry.word) {
                append(entry.character);
                return;
            }
    }

    std::string_view text;
    std::size_t at = 0;
    std::vector<Group> groups;
    QString out;
    int pendingSkip = 0;
    bool sawDocumentGroup = false;
};

}  // namespace

std::optional<QString> plainTextOfRTF(const QByteArray& source, QString* error)
{
    if (!source.trimmed().startsWith("{\\rtf")) {
        if (error)
            *error = QStringLiteral("not rich text");
        return std::nullopt;
    }
    return Parser(source).run(error);
}

std::optional<QString> plainTextOfRichTextFile(const QString& path, QString* error)
{
    const QFileInfo chosen(path);
    const QString file = chosen.isDir() ? chosen.filePath() + QStringLiteral("/TXT.rtf") : chosen.filePath();
    QFile input(file);
    if (!input.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("cannot read %1").arg(file);
        return std::nullopt;
    }
    // Tested before reading, so an oversized file is never loaded; one of exactly the limit is
    // accepted.
    if (input.size() > kMaxRichTextFileSize) {
        if (error)
            *error = QStringLiteral("%1 is larger than %2 bytes").arg(file).arg(kMaxRichTextFileSize);
        return std::nullopt;
    }
    // The read has its own cap, which bounds the memory used even if the file grows after the size
    // test.
    return plainTextOfRTF(input.read(kMaxRichTextFileSize + 1), error);
}

}  // namespace tp
