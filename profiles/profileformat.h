#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

// How a profile of an earlier format is read: every field it lacks because its format came
// before that field takes the value the tool used before the field existed. A newer format than
// this tool's is refused unread (parseProfile), as it may mean something else by the same keys.

// A field added by a later format than the first.
struct AddedProfileField {
    int since = 0; // the first format that holds it
    QString key;
    QJsonValue value; // what a file of an earlier format stands for by lacking it
};

// Every field added after format 1, oldest first; empty while format 1 is the only one. A new
// field is one row here, with kProfileFormat raised to its `since`.
const QList<AddedProfileField>& addedProfileFields();

// `root`, a profile of format `format`, with each field of `added` that came after that format
// and is missing set to its value; the keys so set are appended to `defaulted`. A field the file
// holds keeps its value, and a field missing from a file of its own format or later stays
// missing, to be reported as such.
QJsonObject withFormatDefaults(QJsonObject root, int format, QStringList& defaulted,
                               const QList<AddedProfileField>& added = addedProfileFields());
