#pragma once
// A text field's guard on the length of its text: an edit that would leave a text shorter than the
// minimum or longer than the maximum is refused, and the field keeps its previous text. The value
// of the field is its text.

#include <QValidator>

#include <climits>

namespace tp {

class Value;

class CustomTextFieldFormatter : public QValidator {
public:
    explicit CustomTextFieldFormatter(QObject* parent = nullptr);

    void setMinimumLength(int length) { minLength = length; }
    int minimumLength() const { return minLength; }
    void setMaximumLength(int length) { maxLength = length; }
    int maximumLength() const { return maxLength; }

    QString stringForObjectValue(const Value& object) const;
    // The text is the value; always succeeds.
    bool getObjectValue(Value& object, const QString& string) const;
    // True when the edited text's length lies within the limits, both included.
    bool isPartialStringValid(const QString& partialString) const;

    State validate(QString& input, int& pos) const override;

private:
    int minLength = 0;
    int maxLength = INT_MAX;
};

}  // namespace tp
