/*
 * Limits the length of a field's text through Qt's validator call, and converts between text and
 * value without changing the text.
 */
#include "widgets/controls/CustomTextFieldFormatter.h"

#include "model/values/PropertyList.h"

namespace tp {

CustomTextFieldFormatter::CustomTextFieldFormatter(QObject* parent) : QValidator(parent) {}

QString CustomTextFieldFormatter::stringForObjectValue(const Value& object) const
{
    return object.toString();
}

bool CustomTextFieldFormatter::getObjectValue(Value& object, const QString& string) const
{
    object = string;
    return true;
}

bool CustomTextFieldFormatter::isPartialStringValid(const QString& partialString) const
{
    return partialString.size() >= minLength && partialString.size() <= maxLength;
}

QValidator::State CustomTextFieldFormatter::validate(QString& input, int& pos) const
{
    (void)pos;
    // Intermediate is never returned, so a line edit refuses the edit at once: with a minimum of
    // 3, "abc" cannot be cut to "ab".
    return isPartialStringValid(input) ? Acceptable : Invalid;
}

}  // namespace tp
