#pragma once
// The variables an experiment declares for its property values (a method's level variable, a
// procedure's pedestal or adjusted parameter, a trial design's parameters), collected from the
// whole experiment so that every sheet offers each of them, beside the system variables the runner
// provides. It is also the list model the sheets' variable combo boxes share: a variable added by
// one box shows in all of them. Main thread only.

#include "model/tree/TreeNode.h"
#include "model/values/PropertyList.h"

#include <QAbstractListModel>
#include <QList>
#include <QPointer>
#include <QStringList>

#include <vector>

class QComboBox;

namespace tp {

class DesignerLog;

class ExperimentVariables : public QAbstractListModel {
    Q_OBJECT

public:
    // The text a variable box shows until a name is typed; never a variable.
    static constexpr const char* placeholder = "enter your variable here";
    // The property of a method or an association that names the variable it declares.
    static constexpr const char* nameLevelKey = "NameLevel";
    // What addVariable answers for the placeholder.
    static constexpr int notFound = -1;
    // The declaration count of a row.
    static constexpr int countRole = Qt::UserRole + 1;

    explicit ExperimentVariables(DesignerLog& log, QObject* parent = nullptr);

    const QStringList& getTheVariablesList() const { return theVariablesList; }
    const QList<int>& getTheVariablesStatus() const { return theVariablesStatus; }
    // The 16 variables the runner provides, in capitals.
    static const QStringList& getSystemVariablesList();

    // Empties both lists (each sheet opening, run and preview collects afresh).
    void clear();
    // The name's position, appending it with the count 0 when new; notFound for the placeholder.
    int addVariable(const QString& name);
    // Adds the declarations of a node and of everything below it.
    void getVariablesFromSingleNode(const TreeNode::Ptr& node);
    void getVariablesFromNodes(const TreeNode::List& nodes);
    // The same collection over a node's dictionary form.
    void initVariablesFromDictionary(const Dictionary& node);

    // The duration text of the event being edited, as typed in its sheet.
    const QString& getEventDuration() const { return eventDuration; }
    void setEventDuration(const QString& duration) { eventDuration = duration; }

    // ---- The variable combo boxes of the sheets ----
    // Shows the variables in the box; the sheets register their six boxes.
    void registerComboBox(QComboBox* box);
    int numberOfItemsInComboBox(const QComboBox* box) const;
    // The variable at the index for a registered box; a null string for the index -1 and, with
    // its log line, for any other box.
    QString comboBox(const QComboBox* box, int index) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    // Adds the name and counts one declaration of it.
    void declare(const QString& name);
    void declareNameLevel(const Dictionary& properties);
    void declareParameters(const Array& parameters);
    void declareBlockDesign(const Array& blocks);
    bool isRegistered(const QComboBox* box) const;

    DesignerLog& log;
    QStringList theVariablesList;
    QList<int> theVariablesStatus;
    QString eventDuration;
    std::vector<QPointer<QComboBox>> comboBoxes;
};

}  // namespace tp
