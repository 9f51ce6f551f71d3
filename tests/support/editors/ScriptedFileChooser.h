/*
 * Installs itself as the file chooser on construction and answers without showing a dialog. Each
 * request is recorded first, then an answer is taken from the front of a queue, then done is
 * called before the method returns. Answers must therefore be queued before the action that asks
 * for them.
 */
#pragma once
// The file chooser answered by a script while it lives: each request takes the next queued answer
// (a null string, or an empty list, cancels), and the requests are recorded.

#include "editors/base/FileChooser.h"

#include <deque>
#include <vector>

namespace tp::test {

class ScriptedFileChooser : public FileChooser {
public:
    struct Request {
        QWidget* window;
        QString suffix;  // a save request's file type; empty for an open request
        QString startFolder = {};
        OpenPaths kinds = {};
    };

    ScriptedFileChooser() { setFileChooser(this); }
    // Resets to null rather than to an earlier chooser, so only one should live at a time.
    ~ScriptedFileChooser() override { setFileChooser(nullptr); }
    ScriptedFileChooser(const ScriptedFileChooser&) = delete;
    ScriptedFileChooser& operator=(const ScriptedFileChooser&) = delete;

    std::deque<QString> saveAnswers;
    std::deque<QStringList> openAnswers;
    std::vector<Request> requests;

    // Forwards with a null start folder, so a save leaves one request whichever method was called.
    void chooseSaveFile(QWidget* window, const QString& suffix, const Chosen& done) override
    {
        chooseSaveFileIn(window, QString(), suffix, done);
    }

    void chooseSaveFileIn(QWidget* window, const QString& startFolder, const QString& suffix,
                          const Chosen& done) override
    {
        requests.push_back({window, suffix, startFolder, OpenPaths{}});
        QString answer;
        // An empty queue leaves the answer null, which cancels. The answer is popped before done
        // runs, so a request made inside the callback gets the next one.
        if (!saveAnswers.empty()) {
            answer = saveAnswers.front();
            saveAnswers.pop_front();
        }
        // Null skips the suffix step so that it still arrives as a cancel.
        done(answer.isNull() ? answer : withRequiredSuffix(answer, suffix));
    }

    void chooseOpenFiles(QWidget* window, const QString& startFolder, const QStringList& nameFilters,
                         bool allowMultiple, const ChosenFiles& done) override
    {
        (void)nameFilters;
        (void)allowMultiple;
        // Neither the filters nor allowMultiple is recorded or enforced: a queued list of several
        // files is passed on whole.
        requests.push_back({window, QString(), startFolder, OpenPaths{}});
        QStringList answer;
        if (!openAnswers.empty()) {
            answer = openAnswers.front();
            openAnswers.pop_front();
        }
        done(answer);
    }

    // Draws on the same queue as chooseOpenFiles, so answers for both must be queued in the order
    // of the requests.
    void chooseOpenPaths(QWidget* window, const QString& startFolder, const QStringList& nameFilters,
                         const OpenPaths& kinds, const ChosenFiles& done) override
    {
        (void)nameFilters;
        requests.push_back({window, QString(), startFolder, kinds});
        QStringList answer;
        if (!openAnswers.empty()) {
            answer = openAnswers.front();
            openAnswers.pop_front();
        }
        done(answer);
    }
};

}  // namespace tp::test
