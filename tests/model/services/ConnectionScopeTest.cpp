// A class's lambdas connected through its ConnectionScope answer while the class is whole, and none
// is called once it starts to go, although its children still signal then (they go in ~QObject,
// after the class's members).

#include "model/services/ConnectionScope.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

namespace tp {
namespace {

class Owner : public QObject {
public:
    explicit Owner(QStringList& calls) : calls(calls)
    {
        for (QObject* child : {first, second}) {
            connect(child, &QObject::objectNameChanged, &lambdaScope,
                    [this](const QString& renamed) { this->calls.append(name + u' ' + renamed); });
            connect(child, &QObject::destroyed, &lambdaScope, [this] { this->calls.append(name + QStringLiteral(" lost a child")); });
        }
    }

    QObject* first = new QObject(this);
    QObject* second = new QObject(this);

private:
    QStringList& calls;
    QString name = QStringLiteral("owner");
    ConnectionScope lambdaScope;
};

TEST(ConnectionScope, TheLambdasAnswerWhileTheirClassIsWholeAndNotOnceItGoes)
{
    QStringList calls;
    auto owner = std::make_unique<Owner>(calls);
    owner->first->setObjectName(QStringLiteral("first"));
    delete owner->first;
    EXPECT_EQ(calls, QStringList({"owner first", "owner lost a child"}));

    owner->second->setObjectName(QStringLiteral("second"));
    calls.clear();
    owner.reset();  // the second child goes after the owner's members, and signals it
    EXPECT_TRUE(calls.isEmpty()) << calls.join(u'/').toStdString();
}

}  // namespace
}  // namespace tp
