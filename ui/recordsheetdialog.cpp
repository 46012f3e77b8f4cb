/*
 * Asks for the record's sheet fields and language and turns them back into a RecordChoices. The
 * constructor fills the widgets from the choices given, updateAcceptance() runs at each change of
 * the ambient temperature and turns OK on or off, and choices() reads everything back for the
 * caller. ambientOfText reads the temperature both for the check and for the result, so the two
 * cannot disagree.
 */
#include "ui/recordsheetdialog.h"

#include "protocol/decimalinput.h"
#include "ui/layout.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Far beyond a name or a certificate number, and short enough that a paste of a long text keeps
// no undo record worth speaking of.
constexpr int kFieldMaxLength = 200;

// A field's text on one line: a paste can bring line breaks into a line edit, and the settings
// file, which keeps the field, holds a value a line.
QString oneLine(const QLineEdit* line) {
    QString text = line->text();
    // The pair goes first, so that a Windows line break becomes one space and not two: "A\r\nB"
    // gives "A B".
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    text.replace(u'\n', u' ');
    text.replace(u'\r', u' ');
    return text.trimmed();
}

} // namespace

AmbientEntry ambientOfText(const QString& text, const QString& decimalSeparator) {
    // The defaults of AmbientEntry are valid with no tenths, which is what "not measured" means.
    if (text.trimmed().isEmpty())
        return {};
    const std::optional<double> degrees = readDecimal(text, decimalSeparator);
    // Far beyond any room a module is commissioned in.
    if (!degrees || std::abs(*degrees) > 1000.0)
        return {false, std::nullopt};
    // Rounded to the nearest tenth: 23.46 gives 234.6 and so 235. The limit above keeps the tenths
    // within 10000 either way, well inside an int.
    return {true, int(std::lround(*degrees * 10.0))};
}

RecordSheetDialog::RecordSheetDialog(const RecordChoices& choices, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("recordSheet"));
    setWindowTitle(tr("报告信息"));
    setFont(songFont(10.5));
    auto* layout = new QVBoxLayout(this);
    const RecordSheet& sheet = choices.sheet;

    auto* site = new QFormLayout;
    layout->addLayout(site);
    const auto addRow = [&](QFormLayout* form, const QString& caption, QLineEdit* line) {
        form->addRow(caption, line);
    };
    addRow(site, tr("客户:"), m_customer = addLine("customer", sheet.customer));
    addRow(site, tr("项目:"), m_project = addLine("project", sheet.project));
    addRow(site, tr("机柜:"), m_cabinet = addLine("cabinet", sheet.cabinet));
    addRow(site, tr("位号:"), m_tag = addLine("tag", sheet.tag));
    addRow(site, tr("技术员:"), m_technician = addLine("technician", sheet.technician));
    // The default locale is also the one whose decimal point updateAcceptance() and choices()
    // expect: 235 is shown as "23.5" or "23,5" and reads back as 235.
    const QLocale locale;
    m_ambient = addLine("ambient", sheet.ambientTenths
                                       ? locale.toString(*sheet.ambientTenths / 10.0, 'f', 1)
                                       : QString());
    m_ambient->setPlaceholderText(tr("未测"));
    addRow(site, tr("环境温度(℃):"), m_ambient);

    auto* reference = new QGroupBox(tr("参考仪器"));
    auto* referenceForm = new QFormLayout(reference);
    addRow(referenceForm, tr("厂家/型号:"),
           m_referenceModel = addLine("referenceModel", sheet.referenceModel));
    addRow(referenceForm, tr("序列号:"),
           m_referenceSerial = addLine("referenceSerial", sheet.referenceSerial));
    addRow(referenceForm, tr("证书编号:"),
           m_referenceCertificate = addLine("referenceCertificate", sheet.referenceCertificate));
    addRow(referenceForm, tr("有效期至:"),
           m_referenceDue = addLine("referenceDue", sheet.referenceDue));
    layout->addWidget(reference);

    auto* tags = new QGroupBox(tr("通道位号 (可不填)"));
    auto* tagGrid = new QGridLayout(tags);
    for (int channel = 1; channel <= kChannelCount; ++channel) {
        const int index = channel - 1;
        // qPrintable's bytes live only to the end of this statement; addLine copies them into the
        // object name, so nothing points at them afterwards.
        QLineEdit* line = addLine(qPrintable(QStringLiteral("channelTag%1").arg(channel)),
                                  sheet.channelTags[std::size_t(index)]);
        m_channelTags[std::size_t(index)] = line;
        // Two columns of four, CH1 to CH4 on the left.
        const int row = index % 4;
        // Each half takes a pair of grid columns, label and field: CH6 has index 5, so it lies in
        // row 1 with its label in column 2 and its field in column 3.
        const int column = index / 4 * 2;
        tagGrid->addWidget(new QLabel(QStringLiteral("CH%1:").arg(channel)), row, column);
        tagGrid->addWidget(line, row, column + 1);
    }
    layout->addWidget(tags);

    auto* languageForm = new QFormLayout;
    m_language = new QComboBox;
    m_language->setObjectName(QStringLiteral("language"));
    // Each language named in itself, whatever the window's.
    m_language->addItem(QStringLiteral("中文"), QVariant::fromValue(int(Language::Chinese)));
    m_language->addItem(QStringLiteral("English"), QVariant::fromValue(int(Language::English)));
    // The list holds the languages as ints, so this search and the cast in choices() both go by
    // that value and not by the position in the list.
    m_language->setCurrentIndex(m_language->findData(int(choices.language)));
    languageForm->addRow(tr("报告语言:"), m_language);
    layout->addLayout(languageForm);

    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    m_buttons->button(QDialogButtonBox::Ok)->setText(tr("确定"));
    m_buttons->button(QDialogButtonBox::Cancel)->setText(tr("取消"));
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(m_buttons);
    connect(m_ambient, &QLineEdit::textChanged, this, &RecordSheetDialog::updateAcceptance);
    // The prefilled text was set before the connection was made and sent nothing through it, so
    // the first check is made by hand. It uses m_buttons, which therefore has to exist by now.
    updateAcceptance();
}

QLineEdit* RecordSheetDialog::addLine(const char* name, const QString& text) {
    auto* line = new QLineEdit(text);
    line->setObjectName(QLatin1String(name));
    // A longer prefilled text is cut to this length too.
    line->setMaxLength(kFieldMaxLength);
    line->setMinimumWidth(twips(0, 0, 3600, 0).width());
    return line;
}

void RecordSheetDialog::updateAcceptance() {
    // An empty field is valid, so OK goes off only for a text that is no number or lies beyond the
    // limit.
    const bool valid = ambientOfText(m_ambient->text(), QLocale().decimalPoint()).valid;
    m_ambient->setToolTip(valid ? QString() : tr("环境温度应为数字, 或留空"));
    m_ambient->setStyleSheet(valid ? QString() : QStringLiteral("color: #b05000"));
    m_buttons->button(QDialogButtonBox::Ok)->setEnabled(valid);
}

RecordChoices RecordSheetDialog::choices() const {
    RecordChoices choices;
    RecordSheet& sheet = choices.sheet;
    sheet.customer = oneLine(m_customer);
    sheet.project = oneLine(m_project);
    sheet.cabinet = oneLine(m_cabinet);
    sheet.tag = oneLine(m_tag);
    sheet.technician = oneLine(m_technician);
    sheet.referenceModel = oneLine(m_referenceModel);
    sheet.referenceSerial = oneLine(m_referenceSerial);
    sheet.referenceCertificate = oneLine(m_referenceCertificate);
    sheet.referenceDue = oneLine(m_referenceDue);
    // Holds no value both for a blank field and for a text that is not valid; the disabled OK
    // button keeps the second from being accepted.
    sheet.ambientTenths = ambientOfText(m_ambient->text(), QLocale().decimalPoint()).tenths;
    for (std::size_t index = 0; index < m_channelTags.size(); ++index)
        sheet.channelTags[index] = oneLine(m_channelTags[index]);
    choices.language = Language(m_language->currentData().toInt());
    return choices;
}
