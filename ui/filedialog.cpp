#include "ui/filedialog.h"

#include <QFileDialog>

QString SystemFileDialog::saveFileName(QWidget* parent, const QString& caption,
                                       const QString& suggested, const QString& filter) {
    return QFileDialog::getSaveFileName(parent, caption, suggested, filter);
}
