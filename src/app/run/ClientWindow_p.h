#pragma once
// The client window: the top-level experiments of a loaded package, which a client station only
// chooses and runs (full screen, through the session sheet), and the button that writes the chosen
// experiment's properties to the application log.

#include "model/services/ConnectionScope.h"

#include <QWidget>

class QPushButton;
class QTableView;

namespace tp {

class RunHost;

class ClientWindow : public QWidget {
    Q_OBJECT

public:
    explicit ClientWindow(RunHost& controller, QWidget* parent = nullptr);

    QTableView* clientExperimentsTableView() const { return table; }
    QPushButton* clientRunButton() const { return run; }
    QPushButton* infoButton() const { return info; }

private:
    int selectedRow() const;

    RunHost& controller;
    QTableView* table;
    QPushButton* run;
    QPushButton* info;
    ConnectionScope lambdaScope;  // last: see ConnectionScope.h
};

}  // namespace tp
