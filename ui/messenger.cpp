#include "ui/messenger.h"

#include <QMessageBox>

void DialogMessenger::show(const QString& text, Icon icon, const QString& title) {
    QMessageBox box(icon == Icon::Information ? QMessageBox::Information : QMessageBox::NoIcon,
                    title.isEmpty() ? applicationTitle() : title, text, QMessageBox::Ok, m_parent);
    box.exec();
}
