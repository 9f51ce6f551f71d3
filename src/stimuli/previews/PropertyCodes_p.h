#pragma once
// Fixed maps from the text of a stimulus property to the integer code that a generator or a shader
// takes, kept as tables: one rule per property, each naming the texts it knows and the code of any
// other text.

#include "model/values/PropertyList.h"

#include <span>

namespace tp {

struct NamedCode {
    const char* text;
    int code;
};

// Reads properties[key] into codes.*field.
template <typename Codes> struct CodeRule {
    const char* key;
    std::span<const NamedCode> names;
    int otherwise;
    int Codes::*field;
};

template <typename Codes> Codes readCodes(const Dictionary& properties, std::span<const CodeRule<Codes>> rules)
{
    Codes codes{};
    for (const CodeRule<Codes>& rule : rules) {
        const QString text = properties.stringValue(QString::fromLatin1(rule.key));
        int code = rule.otherwise;
        for (const NamedCode& name : rule.names)
            if (text == QLatin1String(name.text)) {
                code = name.code;
                break;
            }
        codes.*rule.field = code;
    }
    return codes;
}

}  // namespace tp
