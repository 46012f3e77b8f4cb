#pragma once

#include "profiles/commissioningrecord.h"

#include <QDialog>

#include <array>
#include <optional>

class QComboBox;
class QDialogButtonBox;
class QLineEdit;

// What "报告…" asks before the note: the fields of the sheet the customer signs and the
// language the record is made in.
struct RecordChoices {
    RecordSheet sheet;
    Language language = Language::Chinese;
    friend bool operator==(const RecordChoices&, const RecordChoices&) = default;
};

// An ambient temperature as typed: an empty text is valid and not measured (no tenths); a number
// is the tenths it rounds to; anything else is not valid.
struct AmbientEntry {
    bool valid = true;
    std::optional<int> tenths;
};
AmbientEntry ambientOfText(const QString& text, const QString& decimalSeparator);

// The dialog "报告信息": the sheet's fields prefilled with `choices`, the language as a list.
// OK is off while the ambient temperature is no number.
class RecordSheetDialog : public QDialog {
    Q_OBJECT
public:
    RecordSheetDialog(const RecordChoices& choices, QWidget* parent = nullptr);

    // What the fields hold; valid while OK is on.
    RecordChoices choices() const;

private:
    QLineEdit* addLine(const char* name, const QString& text);
    void updateAcceptance();

    QLineEdit* m_customer;
    QLineEdit* m_project;
    QLineEdit* m_cabinet;
    QLineEdit* m_tag;
    QLineEdit* m_technician;
    QLineEdit* m_referenceModel;
    QLineEdit* m_referenceSerial;
    QLineEdit* m_referenceCertificate;
    QLineEdit* m_referenceDue;
    QLineEdit* m_ambient;
    std::array<QLineEdit*, kChannelCount> m_channelTags;
    QComboBox* m_language;
    QDialogButtonBox* m_buttons;
};
