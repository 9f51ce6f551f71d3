// Writes the demo experiments the application ships: `tp_make_demo_experiments <file.etspx>`.
// scripts/make-demo-experiments runs it on resources/DemoExperiments.etspx after the set changes.

#include "app/store/ExperimentsFile_p.h"
#include "support/app/DemoExperimentSet.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    QTextStream err(stderr);
    if (arguments.size() != 2) {
        err << "usage: tp_make_demo_experiments <file.etspx>\n";
        return 2;
    }
    QString reason;
    if (!tp::experimentsfile::write(arguments[1], tp::demos::demoExperimentSet(), &reason)) {
        err << "Could not write " << arguments[1] << ": " << reason << "\n";
        return 1;
    }
    return 0;
}
