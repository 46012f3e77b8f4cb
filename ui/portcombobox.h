#pragma once

#include <QComboBox>
#include <QVector>

#include <functional>
#include <optional>

// The port panel's list: one "COM<n>" entry per port, with the device it names as the entry's
// tooltip. Opening the list asks for the ports anew, so an adapter plugged in after the window
// came up is offered, and one that was pulled out is not.
class PortComboBox : public QComboBox {
    Q_OBJECT
public:
    struct Port {
        int number;
        QString device;
    };
    // The ports to offer, in list order; none when the list is to stay as it is.
    using Lister = std::function<std::optional<QVector<Port>>()>;

    explicit PortComboBox(QWidget* parent = nullptr) : QComboBox(parent) {}

    // The entry to select at start for the saved selection: the saved device's entry, none
    // when that device is not offered now. A selection saved without its device (by an older
    // version) is the entry at the saved position, none when the position has no entry.
    static int savedEntry(const QVector<Port>& ports, int position,
                          const std::optional<QString>& device);

    void setLister(Lister lister) { m_lister = std::move(lister); }
    // Offers these ports. The selected port stays selected while it is offered; otherwise no
    // port is selected.
    void setPorts(const QVector<Port>& ports);
    // The number of the selected port; none while no port is selected.
    std::optional<int> currentPort() const;
    // The device of the selected port; empty while no port is selected.
    QString currentDevice() const;
    // Selects port `number` when it is offered; otherwise the selection stays as it is.
    void selectPort(int number);

    void showPopup() override;

private:
    bool offers(const QVector<Port>& ports) const;

    Lister m_lister;
};
