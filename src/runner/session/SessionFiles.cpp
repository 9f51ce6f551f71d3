#include "runner/session/SessionFiles.h"

#include "model/files/FileHelpers.h"
#include "model/files/Paths.h"
#include "model/tree/SimpleTreeNode.h"
#include "model/values/PropertyListIO.h"

#include <QDateTime>
#include <QDir>

namespace tp {

QString sessionFilesBase(const Dictionary& session)
{
    const QString folder = session.stringValue(QStringLiteral("Path"));
    if (folder.isEmpty())
        return {};
    const QString subject = session.dictionaryValue(QStringLiteral("Subject")).stringValue(QStringLiteral("Name"));
    const QString number = session.value(QStringLiteral("Session")).toString();
    // Joined as text: the name is one component of the folder whatever it holds.
    QString path = QDir::cleanPath(paths::resolve(folder));
    if (!path.endsWith(u'/'))
        path += u'/';
    return path + safeFileName(subject) + u'_' + safeFileName(number);
}

QString sessionFilePath(const Dictionary& session, const QString& extension)
{
    const QString base = sessionFilesBase(session);
    return base.isEmpty() ? QString() : base + u'.' + extension;
}

bool writeSessionDataFile(const QString& path, const std::shared_ptr<TreeNode>& experiment, const Array& results,
                          QString* error)
{
    if (path.isEmpty()) {
        *error = QStringLiteral("the session names no folder");
        return false;
    }
    const Dictionary content{{"Experiment", arrayFromItems({experiment}).first()}, {"Data", results}};
    return plist::writeFile(path, content, plist::Format::Xml, error);
}

Dictionary sessionHeader(const Dictionary& properties, const Value& session)
{
    Dictionary header;
    if (session.isDictionary()) {
        const Dictionary description = session.toDictionary();
        header.setValue(QStringLiteral("Subject"),
                        description.dictionaryValue(QStringLiteral("Subject")).value(QStringLiteral("Name")));
        header.setValue(QStringLiteral("Group"), description.value(QStringLiteral("Group")));
        header.setValue(QStringLiteral("Session"), description.value(QStringLiteral("Session")));
        header.setValue(QStringLiteral("Date"), description.value(QStringLiteral("Date")));
    } else {
        header.setValue(QStringLiteral("Subject"), QStringLiteral("Testing Mode"));
        header.setValue(QStringLiteral("Group"), QStringLiteral("None"));
        header.setValue(QStringLiteral("Session"), QStringLiteral("0"));
        header.setValue(QStringLiteral("Date"), QDateTime::currentDateTime());
    }
    header.setValue(QStringLiteral("ExpID"), properties.value(QStringLiteral("ExpID")));
    header.setValue(QStringLiteral("ExpTitle"), properties.value(QStringLiteral("ExpTitle")));
    return header;
}

}  // namespace tp
