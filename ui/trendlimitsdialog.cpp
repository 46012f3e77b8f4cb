/*
 * Asks for the limits in a modal grid with one row per channel and returns them once every row has
 * passed its checks. The fields start from `current`; the Ok handler reads them back through
 * parsedLimit() and is the one place that sets `entered`. Any other way out of the dialog
 * therefore returns no value, and the caller keeps its old limits.
 */
#include "ui/trendlimitsdialog.h"

#include "ui/messenger.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QVBoxLayout>

#include <array>

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("TrendLimitsDialog", text);
}

// Written in the notation parsedLimit() tries first, so a field left untouched reads back as the
// same limit to ten significant digits.
QString limitText(const std::optional<double>& limit) {
    return limit ? QLocale::c().toString(*limit, 'g', 10) : QString();
}

} // namespace

std::optional<TrendLimits> askTrendLimits(QWidget* parent, const TrendLimits& current,
                                          Messenger& messenger) {
    QDialog dialog(parent);
    dialog.setWindowTitle(tr("曲线限值"));
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(tr("下限 (℃)"), &dialog), 0, 1);
    grid->addWidget(new QLabel(tr("上限 (℃)"), &dialog), 0, 2);
    std::array<std::pair<QLineEdit*, QLineEdit*>, kChannelCount> edits;
    for (int channel = 1; channel <= kChannelCount; ++channel) {
        const ChannelLimits& limits = current[size_t(channel - 1)];
        auto* low = new QLineEdit(limitText(limits.low), &dialog);
        auto* high = new QLineEdit(limitText(limits.high), &dialog);
        low->setObjectName(QStringLiteral("LowCH%1").arg(channel));
        high->setObjectName(QStringLiteral("HighCH%1").arg(channel));
        grid->addWidget(new QLabel(QStringLiteral("CH%1").arg(channel), &dialog), channel, 0);
        grid->addWidget(low, channel, 1);
        grid->addWidget(high, channel, 2);
        edits[size_t(channel - 1)] = {low, high};
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    std::optional<TrendLimits> entered;
    // Ok is not wired straight to accept(): the handler returns early on a bad row and so keeps
    // the dialog open. Capturing the locals by reference holds because exec() below returns before
    // they go out of scope.
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&] {
        TrendLimits limits;
        for (int channel = 1; channel <= kChannelCount; ++channel) {
            const auto [lowEdit, highEdit] = edits[size_t(channel - 1)];
            const auto low = parsedLimit(lowEdit->text());
            const auto high = parsedLimit(highEdit->text());
            // Tests the outer optionals, where an empty field counts as good. The low field comes
            // first, so one message names one field even if both are wrong.
            const QLineEdit* wrong = !low ? lowEdit : !high ? highEdit : nullptr;
            if (wrong) {
                messenger.show(tr("CH%1 的限值 \"%2\" 不是数字").arg(channel).arg(wrong->text()),
                               Messenger::Icon::Information);
                return;
            }
            // The inner optionals say whether a limit is set, so a row with one empty field is not
            // compared. Equal limits pass: 20 and 20 are accepted, 21 and 20 are not.
            if (*low && *high && **low > **high) {
                messenger.show(tr("CH%1 的下限高于上限").arg(channel),
                               Messenger::Icon::Information);
                return;
            }
            limits[size_t(channel - 1)] = {*low, *high};
        }
        // Reached after the whole loop, so limits from a half-checked grid never leave the dialog.
        entered = limits;
        dialog.accept();
    });
    auto* root = new QVBoxLayout(&dialog);
    root->addWidget(
        new QLabel(tr("超出限值的读数在图例和温度框的提示中标出; 留空为不设限值。"), &dialog));
    root->addLayout(grid);
    root->addWidget(buttons);
    dialog.exec();
    return entered;
}
