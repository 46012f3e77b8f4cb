#include "ui/messenger.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

void DialogMessenger::show(const QString& text, Icon icon, const QString& title) {
    QMessageBox box(icon == Icon::Information ? QMessageBox::Information : QMessageBox::NoIcon,
                    title.isEmpty() ? applicationTitle() : title, text, QMessageBox::Ok, m_parent);
    box.exec();
}

QString DialogMessenger::askSaveFileName(const SaveFileRequest& request) {
    // Over the window the operator is working in, when no parent was given.
    QFileDialog dialog(m_parent ? m_parent : QApplication::activeWindow(), request.caption,
                       request.start, request.filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(request.suffix);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.confirmReplace);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}
