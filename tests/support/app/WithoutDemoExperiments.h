#pragma once
// Points the program's resource folder at a folder without the demo experiments for its lifetime,
// so that a designer's start merges nothing into "Storage" (the folder need not exist). The
// previous setting is restored after.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtGlobal>

namespace tp::test {

class WithoutDemoExperiments {
public:
    explicit WithoutDemoExperiments(const QString& folder) : saved(qgetenv("TESSAPHORINE_RESOURCES"))
    {
        qputenv("TESSAPHORINE_RESOURCES", QFile::encodeName(folder));
    }
    ~WithoutDemoExperiments()
    {
        if (saved.isEmpty())
            qunsetenv("TESSAPHORINE_RESOURCES");
        else
            qputenv("TESSAPHORINE_RESOURCES", saved);
    }
    WithoutDemoExperiments(const WithoutDemoExperiments&) = delete;
    WithoutDemoExperiments& operator=(const WithoutDemoExperiments&) = delete;

private:
    QByteArray saved;
};

}  // namespace tp::test
