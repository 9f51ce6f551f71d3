#pragma once
// The application's panels by name, each made by the interface file it belongs to: a file's maker
// runs once, the first time one of its panels is asked for, and makes all of that file's panels.
// Main thread only.

#include <QString>
#include <QStringList>

#include <functional>
#include <map>

class QWidget;

namespace tp {

class PanelFiles {
public:
    // Makes every panel of one file, by name.
    using Maker = std::function<std::map<QString, QWidget*>()>;

    // The panels made are children of the window, hidden until shown.
    explicit PanelFiles(QWidget& window) : window(window) {}

    // Replaces the maker of a file. The names of the panels it makes, when given, are the only ones
    // of the file offered before it is loaded; without them every panel of the file is.
    void setMaker(const QString& file, Maker maker, QStringList offeredPanels = {});
    // The panel, made with its file the first time; null (and a log line) for an unknown name or a
    // file that did not make it.
    QWidget* load(const QString& name);
    // Whether the panel exists or its file, not yet loaded, offers it.
    bool has(const QString& name) const;
    // How many times the file's maker ran: 0 or 1.
    int loadCount(const QString& file) const;

private:
    QWidget& window;
    std::map<QString, Maker> makers;
    std::map<QString, QStringList> offered;
    std::map<QString, QWidget*> panels;
    std::map<QString, int> loads;
};

}  // namespace tp
