/*
 * Puts the operator's decisions about profiles and records into modal Qt dialogs and hands the
 * answers back as plain values. The file choosers share one helper and one remembered folder,
 * which moves only when a file is chosen. Before an apply the differences are split: types and
 * offsets are listed as they will be written, while the station address and the baud rate become
 * check boxes whose states are returned as the options. Cancelling gives an empty path, no value
 * or false, which a caller must test for.
 */
#include "ui/profiledialogs.h"

#include "ui/layout.h"

#include <QApplication>
#include <QCheckBox>
#include <QColor>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The filters in the language of the moment, not of the program's start.
QStringList profileFilters() {
    // The filters are translated as one string and cut at ";;" afterwards, so a translation has to
    // keep that separator between the two.
    return QCoreApplication::translate("ProfileDialogs", "模块配置 (*.qx40.json);;所有文件 (*)")
        .split(QStringLiteral(";;"));
}
// chooseFile recognises the chosen kind by comparing the selected filter with this text and
// htmlFilter's, so the filters offered for a record have to be these same strings.
QString pdfFilter() {
    return QCoreApplication::translate("ProfileDialogs", "PDF 文件 (*.pdf)");
}
QString htmlFilter() {
    return QCoreApplication::translate("ProfileDialogs", "HTML 文件 (*.html)");
}
// Advice on a profile and a result whose truth is not known.
const QColor kWarningColour(0xb0, 0x50, 0x00);

// Null when no window of the program is active; a dialog then opens without a parent.
QWidget* activeWindow() {
    return QApplication::activeWindow();
}

// A file dialog in the folder of the last file chosen; the chosen path, or empty.
QString chooseFile(QString& folder, QFileDialog::AcceptMode mode, const QString& caption,
                   const QStringList& filters, const QString& suggestedName,
                   const QString& defaultSuffix) {
    QFileDialog dialog(activeWindow(), caption, folder);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                       : QFileDialog::AnyFile);
    dialog.setNameFilters(filters);
    // A name typed without a suffix gets the one of the chosen kind.
    dialog.setDefaultSuffix(defaultSuffix);
    // recordSaveTarget offers PDF and HTML together, and saveRecord picks the format from the
    // path's ending, so the suffix has to follow the filter: "record" typed under the HTML filter
    // becomes "record.html". The profile filters match neither branch and keep the suffix passed
    // in.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                     [&dialog](const QString& filter) {
                         if (filter == htmlFilter())
                             dialog.setDefaultSuffix(QStringLiteral("html"));
                         else if (filter == pdfFilter())
                             dialog.setDefaultSuffix(QStringLiteral("pdf"));
                     });
    if (!suggestedName.isEmpty())
        dialog.selectFile(suggestedName);
    // Cancelling returns before `folder` is touched, so the next dialog opens where this one did.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    const QString path = dialog.selectedFiles().first();
    folder = QFileInfo(path).absolutePath();
    return path;
}

// Keeps only the type and offset entries, in their given order. confirmApply shows the address and
// the rate through includeBox instead, so they are not listed as changes that will be written
// anyway.
QVector<FieldDiff> channelDiff(const QVector<FieldDiff>& diff) {
    QVector<FieldDiff> channels;
    for (const FieldDiff& entry : diff) {
        if (entry.field.kind == ProfileField::Type || entry.field.kind == ProfileField::Offset)
            channels.append(entry);
    }
    return channels;
}

// The check box that takes the address or the rate into the apply: off, and only offered when
// the module holds another value.
QCheckBox* includeBox(const QVector<FieldDiff>& diff, ProfileField::Kind kind,
                      const QString& hint) {
    // `diff` must not be empty, since the search starts from its first entry. Of several entries
    // of `kind` the last is taken.
    FieldDiff entry = diff.first();
    for (const FieldDiff& candidate : diff) {
        if (candidate.field.kind == kind)
            entry = candidate;
    }
    // diffLines is given this one entry. An empty result is taken to mean that the module already
    // holds the profile's value, and it decides both the text and whether the box can be ticked.
    const QStringList line = diffLines({entry});
    auto* box = new QCheckBox(
        line.isEmpty()
            ? QCoreApplication::translate("ProfileDialogs", "%1: 模块已与配置相同 (%2)")
                  .arg(fieldLabel(entry.field), fieldValueText(entry.field, entry.profileValue))
            : QCoreApplication::translate("ProfileDialogs", "同时写入%1%2")
                  .arg(line.first(), hint));
    // A disabled box stays unticked, so isChecked() is false for a value that needs no writing.
    box->setChecked(false);
    box->setEnabled(!line.isEmpty());
    return box;
}

} // namespace

QString QtProfileDialogs::profileToOpen() {
    return chooseFile(m_folder, QFileDialog::AcceptOpen,
                      QCoreApplication::translate("ProfileDialogs", "选择要写入的配置文件"),
                      profileFilters(), QString(), QString());
}

QString QtProfileDialogs::profileSaveTarget(const QString& suggestedName) {
    // A bare name such as "panel" becomes "panel.qx40.json", which the first profile filter shows
    // again on opening.
    return chooseFile(m_folder, QFileDialog::AcceptSave,
                      QCoreApplication::translate("ProfileDialogs", "保存配置文件"),
                      profileFilters(), suggestedName, QStringLiteral("qx40.json"));
}

std::optional<RecordChoices> QtProfileDialogs::recordChoices(const RecordChoices& choices) {
    RecordSheetDialog dialog(choices, activeWindow());
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.choices();
}

QString QtProfileDialogs::recordSaveTarget(const QString& suggestedName) {
    // PDF is the first filter and so the one selected at the start, which is why the suffix starts
    // as "pdf"; chooseFile changes it when the operator picks HTML.
    return chooseFile(m_folder, QFileDialog::AcceptSave,
                      QCoreApplication::translate("ProfileDialogs", "保存调试记录"),
                      {pdfFilter(), htmlFilter()}, suggestedName, QStringLiteral("pdf"));
}

std::optional<QString> QtProfileDialogs::note(const QString& title, const QString& note) {
    QInputDialog dialog(activeWindow());
    dialog.setWindowTitle(title);
    dialog.setFont(songFont(10.5));
    dialog.setOption(QInputDialog::UsePlainTextEditForTextInput);
    // Return is a new line in the note; Ctrl+Return accepts, as in other Qt programs.
    dialog.setLabelText(QCoreApplication::translate("ProfileDialogs", "备注 (Ctrl+Enter 确定):"));
    dialog.setTextValue(note);
    dialog.setOkButtonText(QCoreApplication::translate("ProfileDialogs", "确定"));
    dialog.setCancelButtonText(QCoreApplication::translate("ProfileDialogs", "取消"));
    // Key_Return is the main key and Key_Enter the one on the number pad, and each needs its own
    // shortcut. The shortcuts belong to the dialog and go with it.
    for (const QKeyCombination keys : {Qt::CTRL | Qt::Key_Return, Qt::CTRL | Qt::Key_Enter}) {
        auto* accept = new QShortcut(QKeySequence(keys), &dialog);
        QObject::connect(accept, &QShortcut::activated, &dialog, &QDialog::accept);
    }
    // An accepted empty note comes back as an empty string, which differs from the missing value
    // of a cancelled dialog.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

std::optional<ApplyOptions> QtProfileDialogs::confirmApply(const ApplyConfirmation& confirmation) {
    QDialog dialog(activeWindow());
    dialog.setObjectName(QStringLiteral("applyConfirmation"));
    dialog.setWindowTitle(QCoreApplication::translate("ProfileDialogs", "写入配置"));
    dialog.setFont(songFont(10.5));
    auto* layout = new QVBoxLayout(&dialog);

    auto* file = new QLabel(QCoreApplication::translate("ProfileDialogs", "配置文件: ") +
                            QDir::toNativeSeparators(confirmation.profilePath));
    file->setWordWrap(true);
    layout->addWidget(file);
    for (const QString& warning : confirmation.warnings) {
        auto* advice =
            new QLabel(QCoreApplication::translate("ProfileDialogs", "注意: ") + warning);
        advice->setWordWrap(true);
        // name() gives "#b05000", a form that a style sheet understands.
        advice->setStyleSheet(QStringLiteral("color: %1").arg(kWarningColour.name()));
        layout->addWidget(advice);
    }

    // An empty list here does not mean that there is nothing to apply: the address or the rate may
    // still differ, so the boxes below are built either way.
    const QStringList changes = diffLines(channelDiff(confirmation.diff));
    layout->addWidget(new QLabel(
        changes.isEmpty()
            ? QCoreApplication::translate("ProfileDialogs", "传感器类型和偏移值: 模块已与配置相同")
            : QCoreApplication::translate("ProfileDialogs", "将写入 (模块当前值 → 配置值):")));
    if (!changes.isEmpty()) {
        auto* list = new QPlainTextEdit(changes.join(u'\n'));
        list->setObjectName(QStringLiteral("changes"));
        list->setReadOnly(true);
        layout->addWidget(list);
    }
    QCheckBox* address = includeBox(confirmation.diff, ProfileField::StationAddress, QString());
    address->setObjectName(QStringLiteral("includeStationAddress"));
    layout->addWidget(address);
    QCheckBox* baud = includeBox(
        confirmation.diff, ProfileField::Baud,
        QCoreApplication::translate("ProfileDialogs", " (最后写入; 此后模块只以新波特率应答)"));
    baud->setObjectName(QStringLiteral("includeBaud"));
    layout->addWidget(baud);

    auto* buttons = new QDialogButtonBox;
    buttons->addButton(QCoreApplication::translate("ProfileDialogs", "写入"),
                       QDialogButtonBox::AcceptRole);
    buttons->addButton(QCoreApplication::translate("ProfileDialogs", "取消"),
                       QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    dialog.resize(520, 360);

    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // ApplyOptions is filled by position, the station address first and the rate second. Both
    // boxes are read while the dialog that owns them still lives.
    return ApplyOptions{address->isChecked(), baud->isChecked()};
}

void QtProfileDialogs::showApplyResult(const ApplyReport& report) {
    QDialog dialog(activeWindow());
    dialog.setObjectName(QStringLiteral("applyResult"));
    dialog.setWindowTitle(QCoreApplication::translate("ProfileDialogs", "写入配置结果"));
    dialog.setFont(songFont(10.5));
    auto* layout = new QVBoxLayout(&dialog);
    auto* headline = new QLabel(applyHeadline(report));
    headline->setWordWrap(true);
    layout->addWidget(headline);

    // The cells of each row below follow the order of these five headings, so a change to one list
    // needs the same change in the other.
    const QStringList columns = {QCoreApplication::translate("ProfileDialogs", "项目"),
                                 QCoreApplication::translate("ProfileDialogs", "模块原值"),
                                 QCoreApplication::translate("ProfileDialogs", "配置值"),
                                 QCoreApplication::translate("ProfileDialogs", "回读值"),
                                 QCoreApplication::translate("ProfileDialogs", "结果")};
    auto* table = new QTableWidget(int(report.results.size()), int(columns.size()));
    table->setHorizontalHeaderLabels(columns);
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (int row = 0; row < report.results.size(); ++row) {
        const FieldResult& result = report.results.at(row);
        const QStringList cells = {
            fieldLabel(result.field), shownValueText(result.field, result.before),
            fieldValueText(result.field, result.wanted), shownValueText(result.field, result.after),
            outcomeText(result.outcome)};
        for (int column = 0; column < cells.size(); ++column) {
            auto* item = new QTableWidgetItem(cells.at(column));
            // Red only for what is known to have gone wrong; an unknown outcome is a warning.
            if (result.outcome == FieldOutcome::Failed)
                item->setForeground(Qt::red);
            else if (result.outcome == FieldOutcome::Unconfirmed)
                item->setForeground(kWarningColour);
            table->setItem(row, column, item);
        }
    }
    table->setWordWrap(false);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table->horizontalHeader()->setStretchLastSection(true);
    // The hidden vertical header still sets the row heights, so it is told to fit them as well.
    table->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    layout->addWidget(table);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
    // The button gets its text here, so it does not depend on Qt's own translation being
    // installed.
    buttons->button(QDialogButtonBox::Ok)
        ->setText(QCoreApplication::translate("ProfileDialogs", "确定"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    layout->addWidget(buttons);
    dialog.resize(600, 640);
    dialog.exec();
}

bool QtProfileDialogs::reopenAtNewRate(int baud) {
    // arg() replaces all three %1 at once, so a rate of 19200 appears in each place.
    QMessageBox box(QMessageBox::Question,
                    QCoreApplication::translate("ProfileDialogs", "波特率已更改"),
                    QCoreApplication::translate("ProfileDialogs",
                                                "模块的波特率已设为 %1, 此后只以 %1 bit/s 应答。\n"
                                                "是否以 %1 bit/s 重新打开串口并回读校验?")
                        .arg(baud),
                    QMessageBox::NoButton, activeWindow());
    QPushButton* reopen = box.addButton(QCoreApplication::translate("ProfileDialogs", "重新打开"),
                                        QMessageBox::YesRole);
    box.addButton(QCoreApplication::translate("ProfileDialogs", "暂不"), QMessageBox::NoRole);
    box.setDefaultButton(reopen);
    box.exec();
    // Leaving the box by the other button or by Escape compares unequal and counts as a no.
    return box.clickedButton() == reopen;
}
