/*
 * Shows the host's experiments model in a one-row-at-a-time table and turns clicks into calls on
 * the RunHost. The window keeps no choice of its own: the row is read from the table at the moment
 * of the click and handed over as a number.
 */
#include "app/run/ClientWindow_p.h"

#include "app/run/RunHost_p.h"
#include "widgets/tables/KeyedRowsModel.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace tp {

ClientWindow::ClientWindow(RunHost& controller, QWidget* parent)
    : QWidget(parent),
      controller(controller),
      table(new QTableView(this)),
      run(new QPushButton(QStringLiteral("Run"), this)),
      info(new QPushButton(QStringLiteral("Info"), this))
{
    setObjectName(QStringLiteral("ClientWindow"));
    setWindowTitle(QStringLiteral("Experiments"));
    // Setting the model also gives the table its selection model, which selectedRow() uses without
    // a null test.
    table->setModel(&controller.clientExperimentsModel());
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(true);
    run->setObjectName(QStringLiteral("clientRunButton"));
    run->setDefault(true);
    connect(run, &QPushButton::clicked, &lambdaScope, [this] { this->controller.runClientExperiment(selectedRow()); });
    connect(info, &QPushButton::clicked, &lambdaScope,
            [this] { this->controller.showClientExperimentInfo(selectedRow()); });
    // A double click presses the button instead of calling the host, so it does nothing while the
    // button is disabled.
    connect(table, &QTableView::doubleClicked, run, &QPushButton::click);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(info);
    buttons->addStretch(1);
    buttons->addWidget(run);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(table, 1);
    layout->addLayout(buttons);
}

// Gives -1 when no row is chosen, and the host receives that -1 as it is: a click is not held back
// here.
int ClientWindow::selectedRow() const
{
    const QModelIndexList rows = table->selectionModel()->selectedRows();
    return rows.size() == 1 ? rows.front().row() : -1;
}

}  // namespace tp
