#pragma once

#include "profiles/applyplan.h"
#include "profiles/profileapplier.h"
#include "ui/recordsheetdialog.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

// What an apply is about to do, for the operator to confirm.
struct ApplyConfirmation {
    QString profilePath;
    // Every field of the profile beside what the module holds now.
    QVector<FieldDiff> diff;
    // Advice on the profile that loaded, such as an offset beyond the panel's range.
    QStringList warnings;
};

// Everything the profile buttons ask the operator beyond a message box (which goes through the
// Messenger): the files, the confirmation of an apply, its result and the reopening of the
// port. Tests answer in the operator's place.
class ProfileDialogs {
public:
    virtual ~ProfileDialogs() = default;
    // A profile to apply; empty when the operator cancels.
    virtual QString profileToOpen() = 0;
    // Where to save a profile, offering `suggestedName`; empty when cancelled.
    virtual QString profileSaveTarget(const QString& suggestedName) = 0;
    // The record's sheet fields and language, starting from `choices`; none when cancelled.
    virtual std::optional<RecordChoices> recordChoices(const RecordChoices& choices) = 0;
    // Where to save the record: a ".pdf" path, or ".html" for the record as HTML; empty when
    // cancelled.
    virtual QString recordSaveTarget(const QString& suggestedName) = 0;
    // The operator's note, starting from `note`; none when cancelled.
    virtual std::optional<QString> note(const QString& title, const QString& note) = 0;
    // Lists what will change; the station address and the baud rate are left out unless the
    // operator ticks them. The options to apply with, or none when cancelled.
    virtual std::optional<ApplyOptions> confirmApply(const ApplyConfirmation& confirmation) = 0;
    // The result of an apply, field by field.
    virtual void showApplyResult(const ApplyReport& report) = 0;
    // Whether to reopen the port at the module's new rate `baud`.
    virtual bool reopenAtNewRate(int baud) = 0;
};

// The real dialogs, over the active window.
class QtProfileDialogs final : public ProfileDialogs {
public:
    QString profileToOpen() override;
    QString profileSaveTarget(const QString& suggestedName) override;
    std::optional<RecordChoices> recordChoices(const RecordChoices& choices) override;
    QString recordSaveTarget(const QString& suggestedName) override;
    std::optional<QString> note(const QString& title, const QString& note) override;
    std::optional<ApplyOptions> confirmApply(const ApplyConfirmation& confirmation) override;
    void showApplyResult(const ApplyReport& report) override;
    bool reopenAtNewRate(int baud) override;

private:
    // The folder of the last file chosen, where the next file dialog opens.
    QString m_folder;
};
