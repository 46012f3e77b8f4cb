#pragma once

#include "ui/profiledialogs.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <optional>

// Answers the profile panel's dialogs as the test has set them, and records what each was
// shown.
class ScriptedProfileDialogs final : public ProfileDialogs {
public:
    QString profileToOpen() override {
        asked.append(QStringLiteral("open"));
        return openPath;
    }
    QString profileSaveTarget(const QString& suggestedName) override {
        asked.append(QStringLiteral("save profile"));
        suggestedNames.append(suggestedName);
        return savePath;
    }
    std::optional<RecordChoices> recordChoices(const RecordChoices& offered) override {
        asked.append(QStringLiteral("record sheet"));
        choicesOffered.append(offered);
        if (!choicesAnswer)
            return std::nullopt;
        return choicesAnswer(offered);
    }
    QString recordSaveTarget(const QString& suggestedName) override {
        asked.append(QStringLiteral("save record"));
        suggestedNames.append(suggestedName);
        return recordPath;
    }
    std::optional<QString> note(const QString& title, const QString& current) override {
        asked.append(title);
        notesOffered.append(current);
        return noteAnswer;
    }
    std::optional<ApplyOptions> confirmApply(const ApplyConfirmation& confirmation) override {
        asked.append(QStringLiteral("confirm"));
        confirmations.append(confirmation);
        if (onConfirm)
            onConfirm();
        return confirmAnswer;
    }
    void showApplyResult(const ApplyReport& report) override {
        asked.append(QStringLiteral("result"));
        results.append(report);
    }
    bool reopenAtNewRate(int baud) override {
        asked.append(QStringLiteral("reopen %1").arg(baud));
        return reopenAnswer;
    }

    // The answers; an empty path or a none cancels.
    QString openPath;
    QString savePath;
    QString recordPath;
    std::optional<QString> noteAnswer = QString();
    // The sheet the operator returns, from the one offered; empty cancels. By default what was
    // offered.
    std::function<std::optional<RecordChoices>(const RecordChoices&)> choicesAnswer =
        [](const RecordChoices& offered) { return offered; };
    std::optional<ApplyOptions> confirmAnswer = ApplyOptions{};
    bool reopenAnswer = false;
    // Runs while the confirmation would be open.
    std::function<void()> onConfirm;

    QVector<RecordChoices> choicesOffered;
    // The dialogs in the order they came up: "open", "save profile", "record sheet",
    // "save record", a note's
    // title, "confirm", "result", "reopen 19200".
    QStringList asked;
    QStringList suggestedNames;
    QStringList notesOffered;
    QVector<ApplyConfirmation> confirmations;
    QVector<ApplyReport> results;
};
