#include "ui/portcombobox.h"

namespace {
QString portText(int number) {
    return QStringLiteral("COM%1").arg(number);
}
} // namespace

bool PortComboBox::offers(const QVector<Port>& ports) const {
    if (count() != ports.size())
        return false;
    for (int i = 0; i < count(); ++i) {
        if (itemText(i) != portText(ports[i].number) ||
            itemData(i, Qt::ToolTipRole).toString() != ports[i].device)
            return false;
    }
    return true;
}

void PortComboBox::setPorts(const QVector<Port>& ports) {
    // An unchanged list is left alone, selection and all.
    if (offers(ports))
        return;
    const QString selected = currentText();
    clear();
    for (int i = 0; i < ports.size(); ++i) {
        addItem(portText(ports[i].number), ports[i].number);
        setItemData(i, ports[i].device, Qt::ToolTipRole);
    }
    setCurrentIndex(selected.isEmpty() ? -1 : findText(selected));
}

int PortComboBox::savedEntry(const QVector<Port>& ports, int position,
                             const std::optional<QString>& device) {
    if (device) {
        for (int i = 0; i < ports.size(); ++i) {
            if (ports[i].device == *device)
                return i;
        }
        return -1;
    }
    return position >= 0 && position < ports.size() ? position : -1;
}

QString PortComboBox::currentDevice() const {
    if (currentIndex() < 0)
        return QString();
    return itemData(currentIndex(), Qt::ToolTipRole).toString();
}

std::optional<int> PortComboBox::currentPort() const {
    if (currentIndex() < 0)
        return std::nullopt;
    return currentData().toInt();
}

void PortComboBox::selectPort(int number) {
    const int index = findData(number);
    if (index >= 0)
        setCurrentIndex(index);
}

void PortComboBox::showPopup() {
    if (m_lister) {
        if (const std::optional<QVector<Port>> ports = m_lister())
            setPorts(*ports);
    }
    QComboBox::showPopup();
}
