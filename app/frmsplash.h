#pragma once

#include <QPixmap>
#include <QWidget>

#include <functional>
#include <memory>

class ModOpenFile;
class Platform;
class QGroupBox;
class QLabel;
class Timer;

// The splash window: the product picture for about two seconds, the main window brought up at
// the 15th tick of its 100 ms timer, itself closed at the 20th. A click on the picture closes it
// early; the maker's web address in the frame below opens through the shell.
class frmSplash : public QWidget {
    Q_OBJECT
public:
    static constexpr int kShowMainTick = 15;
    static constexpr int kCloseTick = 20;

    // `showMainWindow` creates the main window the first time and shows it.
    frmSplash(Platform& platform, ModOpenFile& shell, std::function<void()> showMainWindow,
              QWidget* parent = nullptr);
    ~frmSplash() override;

    int SplashTicks() const { return m_splashTicks; }
    Timer* Timer1() const { return m_timer1.get(); }

    static QString makerAddress();

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_Load();
    void Form_Activate();
    void Timer1_Timer();
    void Form_Click();
    void labURL_Click();
    void setLinkColour(const QColor& colour);

    ModOpenFile& m_shell;
    std::function<void()> m_showMainWindow;
    std::unique_ptr<Timer> m_timer1;
    int m_splashTicks = 0;
    bool m_pressed = false;
    QPixmap m_picture;

    QGroupBox* Frame1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* labURL = nullptr;
};

// The splash picture, 800 x 641 pixels: the product name over an eight-channel thermocouple
// motif.
QPixmap drawSplashPicture();
