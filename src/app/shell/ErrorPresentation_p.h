#pragma once
// Errors shown to the user: the application's chance to reword an error before it is presented.

#include <QString>
#include <QStringList>

namespace tp {

// The domain of the errors of the application's own data framework (the subject database's
// validation among them).
inline constexpr const char* frameworkErrorDomain = "TessaphorineFramework";
// Validation errors of that domain have codes 1024 to 2047; 1560 stands for several at once, whose
// descriptions come with it.
inline constexpr int firstValidationErrorCode = 1024;
inline constexpr int lastValidationErrorCode = 2047;
inline constexpr int multipleValidationErrorsCode = 1560;

struct ApplicationError {
    QString domain;
    int code = 0;
    QString description;
    // The descriptions of the detailed errors an error of several errors carries.
    QStringList detailedErrors;
};

// "%u validation errors have occurred", then ":\n" for 3 or fewer or ".\nThe first 3 are:\n" for
// more, then the first (at most 3) descriptions, each followed by a line end.
QString multipleValidationErrorsDescription(const QStringList& detailedErrors);

// Logs the error; an error of several validation errors gets the description above, every other
// error is returned unchanged.
ApplicationError willPresentError(const ApplicationError& error);

}  // namespace tp
