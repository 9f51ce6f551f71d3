/*
 * Logs an error on its way to the user and, when it stands for several validation errors at once,
 * returns a copy whose description lists the first of them.
 */
#include "app/shell/ErrorPresentation_p.h"

#include "model/files/Log.h"

namespace tp {

namespace {
constexpr qsizetype errorsListed = 3;
}

QString multipleValidationErrorsDescription(const QStringList& detailedErrors)
{
    const qsizetype count = detailedErrors.size();
    QString text = QStringLiteral("%1 validation errors have occurred").arg(count);
    // Three errors are all listed after a colon; four give "The first 3 are:" and the last one is
    // left out.
    text += count <= errorsListed ? QStringLiteral(":\n")
                                  : QStringLiteral(".\nThe first %1 are:\n").arg(errorsListed);
    for (qsizetype i = 0; i < std::min(count, errorsListed); ++i)
        text += detailedErrors[i] + u'\n';
    return text;
}

ApplicationError willPresentError(const ApplicationError& error)
{
    appLog(QStringLiteral("Some error occurred: Error Domain=%1 Code=%2 \"%3\"")
               .arg(error.domain)
               .arg(error.code)
               .arg(error.description));
    const bool validation = error.code >= firstValidationErrorCode && error.code <= lastValidationErrorCode;
    if (error.domain != QLatin1String(frameworkErrorDomain) || !validation
        || error.code != multipleValidationErrorsCode)
        return error;
    // Only the description changes: domain, code and detailed errors are kept in the copy.
    ApplicationError described = error;
    described.description = multipleValidationErrorsDescription(error.detailedErrors);
    return described;
}

}  // namespace tp
