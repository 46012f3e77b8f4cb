#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

class QSocketNotifier;

// The master side of a pseudo-terminal whose slave the host opens as its serial port. Never
// blocks; the host closing its side only pauses the line until it opens it again.
class PtyLine : public QObject {
    Q_OBJECT
public:
    explicit PtyLine(QObject* parent = nullptr);
    ~PtyLine() override;

    // Opens a new pty pair; the old one, if any, is closed first.
    bool open(QString* error);
    // The device vanishes: the host's open descriptor sees a hang-up.
    void close();
    bool isOpen() const { return master_ >= 0; }
    bool hostAttached() const { return isOpen() && !hungUp_; }
    QString slavePath() const { return slavePath_; }

    // The rate the host set on its side in bits/s; 0 when unknown.
    int hostBaudRate() const;

    // Queues bytes for the host. Dropped (false) while nobody has the slave open.
    bool write(const QByteArray& bytes);

    // Writes random bytes as fast as the host takes them, for `ms` milliseconds.
    void startFlood(int ms);
    bool isFlooding() const { return flooding_; }

signals:
    void bytesReceived(const QByteArray& bytes);
    void hostClosed();
    void hostOpened();
    void floodFinished();

private:
    void onReadable();
    void onWritable();
    void checkReattached();
    void enterHangUp();
    void flushPendingOutput();
    void updateWriteNotifier();
    void flushSlaveInput();

    static constexpr int kMaxQueued = 64 * 1024;
    static constexpr int kReattachPollMs = 25;

    int master_ = -1;
    QString slavePath_;
    bool hungUp_ = false;
    bool flooding_ = false;
    QByteArray out_;
    QSocketNotifier* readNotifier_ = nullptr;
    QSocketNotifier* writeNotifier_ = nullptr;
    QTimer reattachPoll_;
    QTimer floodTimer_;
};
