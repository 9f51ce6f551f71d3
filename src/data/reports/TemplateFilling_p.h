#pragma once
// Filling one report template from an event's working copy: the property pass puts every value
// into its placeholders ("$[Key]", "$[Key:SubKey]"), the conditional pass keeps or removes the
// blocks of the test placeholders ("$[Key=Value]{...}", "$[Key<>Value]{...}", "$[Key?Flag]{...}")
// and marks what is left undefined.
//
// A value enters the template as a marker that stands for its HTML (escaped, with the emphasis,
// line breaks and lists the report adds), so that no value is ever read as template text: a value
// holding "$[" stays text, and the result does not depend on the order of the keys. The markers
// become their HTML once both passes are done.

#include "data/reports/TemplateText_p.h"
#include "model/values/PropertyList.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <vector>

namespace tp {

// The tests of a conditional block; an equation (3) is never written in a template.
enum class BlockTest { Equal = 0, Different = 1, Present = 2, Equation = 3 };

// How formulas kept by a "TeXMath" test are shown. Images from a chart service are not made (a
// report would fetch them from the network): that format shows as quoted text.
enum EquationFormat { NoEquations = 0, QuotedEquations = 1, EquationImages = 2, EquationSource = 3 };

// "<blockquote>text</blockquote>".
QString convertTeXtoHTML(const QString& text);
// A formula as the format shows it.
QString equationHTML(const QString& text, int equationFormat);

// Applies the block that follows the placeholder whose inner text ("Key=Value") lies at inner:
// the span from "$[" through the block's closing brace is replaced by the block's text when the
// test keeps it and removed otherwise. False, with nothing changed, when no "{...}" follows (logged)
// or when an equation is left as it is.
bool checkTestSyntax(QString& templateText, int test, const QStringList& components, TextRange inner,
                     const Dictionary& properties, int equationFormat);

class TemplateFiller {
public:
    // markupEntries names the entries of the copy ("Key", or "Key:SubKey" inside a dictionary)
    // whose text is HTML made by the report itself. nbConditions is the report's count of stimulus
    // conditions, which a "BlockDesign" list sets.
    TemplateFiller(const QString& templateText, const Dictionary& properties,
                   const QSet<QString>& markupEntries, int equationFormat, int& nbConditions);

    void fillProperties();
    void applyTests();
    // The filled template, every marker replaced by its value's HTML.
    QString html() const;

    // The keys no placeholder used, and the placeholders left undefined ("$[Foo]").
    const QStringList& unusedProperties() const { return unused; }
    const QStringList& undefinedProperties() const { return undefined; }

private:
    struct Entry {
        QString key;      // the property's key
        QString subKey;   // the entry inside a dictionary, or empty
        Value value;
        QString html;     // made on first use; lists at once
        bool made = false;
    };

    void collectEntries();
    QString entryHTML(Entry& entry) const;
    QString marker(qsizetype slot) const;

    QString text;
    Dictionary properties;
    QSet<QString> markup;
    int equationFormat;
    int& nbConditions;
    std::vector<Entry> entries;
    QHash<QString, qsizetype> entryByPlaceholder;  // lower-case inner text
    std::vector<QString> slotHTML;
    QStringList unused;
    QStringList undefined;
};

}  // namespace tp
