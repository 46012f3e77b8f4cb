#include "ui/filedialog.h"

#include <QApplication>
#include <QDateTime>
#include <QFileDialog>

QString stampedFileName(const QString& stem, const QDateTime& time, const QString& suffix) {
    return stem + u'-' + time.toString(QStringLiteral("yyyyMMdd-HHmmss")) + suffix;
}

QString SystemFileDialog::saveFileName(QWidget* parent, const SaveFileRequest& request) {
    // Over the window the operator is working in, when no parent was given.
    QFileDialog dialog(parent ? parent : QApplication::activeWindow(), request.caption,
                       request.start, request.filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(request.suffix);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.confirmReplace);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

QString SystemFileDialog::openFileName(QWidget* parent, const OpenFileRequest& request) {
    QFileDialog dialog(parent ? parent : QApplication::activeWindow(), request.caption,
                       request.start, request.filter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}
