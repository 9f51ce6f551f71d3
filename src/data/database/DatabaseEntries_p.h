#pragma once
// The entries of the subject database as plain records: experiments, subjects, groups and
// sessions, each with the row identifier that the database gave it (0 before it is stored).

#include "model/values/PropertyList.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace tp {

struct ExperimentEntry {
    qint64 id = 0;
    QString expid;  // the experiment's identifier
    QString name;   // the experiment's title
};

struct SubjectEntry {
    qint64 id = 0;
    QString name;
    QDateTime birthyear;  // the date of birth; invalid when unknown
    QString age;          // derived from birthyear (subjectAgeText)
    QString gender;       // "Male", "Female" or empty
    QString handedness;   // "Right", "Left", "Both", "NA" or empty
    QString notes;
    // The subject-specific parameter rows {"varName", "valueName", "lockName"}; none until a
    // session stores them.
    std::optional<Array> parameters;
};

struct GroupEntry {
    qint64 id = 0;
    QString name;
    QString notes;
};

struct SessionEntry {
    qint64 id = 0;
    qint64 subject = 0;
    qint64 group = 0;
    qint64 experiment = 0;
    qint64 index = 0;
    QDateTime date;  // when the entry was made
    QString notes;
    QString path;    // the session's base path: its folder and the stem of its files
    bool selected = false;
    // Registered by the session sheet, its run has recorded no trial yet: an entry still pending at
    // start names a session that never began.
    bool pending = false;
};

// What the subjects panel lists: an entry with the texts of its relations and its session count.
struct SubjectRow {
    SubjectEntry subject;
    int sessionCount = 0;
};

struct GroupRow {
    GroupEntry group;
    int sessionCount = 0;
};

struct SessionRow {
    SessionEntry session;
    QString subjectName;
    QString groupName;
    QString expid;
    QString experimentName;
    // Whether the session's data file is at its path, as the list last looked.
    bool filesFound = true;
    // The notes of the estimates the run marked, did not reach or did not make, as its data file
    // holds them.
    QString estimateNotes = {};
};

// Names and identifiers compare equal regardless of case, in every script: the database keeps the
// case-folded text beside each one and compares those. An empty text has no key (null), so empty
// names never collide.
inline QString nameKey(const QString& text)
{
    return text.isEmpty() ? QString() : text.toCaseFolded();
}

}  // namespace tp
