/*
 * Fills in the fields an older profile format lacks; the table of added fields has no rows, so
 * with the default argument nothing is inserted.
 */
#include "profiles/profileformat.h"

const QList<AddedProfileField>& addedProfileFields() {
    static const QList<AddedProfileField> fields;
    return fields;
}

QJsonObject withFormatDefaults(QJsonObject root, int format, QStringList& defaulted,
                               const QList<AddedProfileField>& added) {
    for (const AddedProfileField& field : added) {
        if (field.since > format && !root.contains(field.key)) {
            root.insert(field.key, field.value);
            defaulted.append(field.key);
        }
    }
    return root;
}
