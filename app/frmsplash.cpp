/*
 * Draws the product picture once, shows it in a frameless window and counts timer ticks until the
 * main window is due and the splash is to go. Showing or activating the window leads to
 * Form_Activate, which starts the timer while Module1::SplashActive is set; Timer1_Timer then runs
 * the callback given to the constructor and later closes the window. Mouse input takes two paths:
 * clicks on the picture reach the window's own handlers and close it, while those on the frame and
 * its labels end in eventFilter, which colours and opens the web address.
 */
#include "app/frmsplash.h"

#include "app/modopenfile.h"
#include "app/module1.h"
#include "platform/platform.h"
#include "platform/timer.h"
#include "ui/layout.h"

#include <QGroupBox>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QScreen>

frmSplash::frmSplash(Platform& platform, ModOpenFile& shell, std::function<void()> showMainWindow,
                     QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint), m_shell(shell),
      m_showMainWindow(std::move(showMainWindow)), m_timer1(platform.createTimer()),
      m_picture(drawSplashPicture()) {
    setObjectName(QStringLiteral("frmSplash"));
    setWindowTitle(QStringLiteral("Form1"));
    // A splash window does not keep the program alive by default; this one is its only window
    // until the main window comes up.
    setAttribute(Qt::WA_QuitOnClose, true);
    setFont(songFont(9));
    setFixedSize(twips(0, 0, 12015, 10680).size());

    m_timer1->setObjectName(QStringLiteral("Timer1"));
    m_timer1->setInterval(100);
    // The countdown waits for Form_Activate, so time spent before the window is shown does not
    // count.
    m_timer1->setEnabled(false);
    connect(m_timer1.get(), &Timer::tick, this, &frmSplash::Timer1_Timer);

    Frame1 = new QGroupBox(tr("版权信息"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    placeTwips(Frame1, 0, 9630, 12030, 1005);

    Label1 = new QLabel(Frame1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(songFont(9));
    placeTwips(Label1, 135, 270, 7260, 285);

    labURL = new QLabel(makerAddress(), Frame1);
    labURL->setObjectName(QStringLiteral("labURL"));
    labURL->setFont(songFont(9));
    labURL->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    placeTwips(labURL, 5190, 540, 2160, 180);
    // Fits the label to its text, so the hover colour and the click area follow the address and
    // not the box placed above.
    labURL->adjustSize();

    // Moves without a button pressed reach only widgets that track the pointer; the labels take
    // theirs so that a move over a label is not one over the frame.
    for (QWidget* widget : {static_cast<QWidget*>(Frame1), static_cast<QWidget*>(Label1),
                            static_cast<QWidget*>(labURL)}) {
        widget->setMouseTracking(true);
        widget->installEventFilter(this);
    }

    // Without a screen the position is left to the window system.
    if (const QScreen* shown = screen())
        move(shown->availableGeometry().center() - rect().center());

    Form_Load();
}

// Defined here, where Timer is a complete type, because the header only declares it and m_timer1
// has to delete it.
frmSplash::~frmSplash() = default;

QString frmSplash::makerAddress() {
    return QStringLiteral("http://www.lanfeng.example/");
}

// Runs at the end of the constructor, once Label1 exists. The version stays outside tr(), so
// translations cannot alter it.
void frmSplash::Form_Load() {
    Label1->setText(tr("QX12温度变送模块调试软件 岚峰电子科技有限公司") + QStringLiteral(" ") +
                    QStringLiteral("V1.0"));
}

// The base class must still get the event, since it passes show, paint and mouse events on to the
// handlers below.
bool frmSplash::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate)
        Form_Activate();
    return QWidget::event(event);
}

// An activation may follow the show; the second call of Form_Activate then finds the timer already
// running and leaves its countdown alone.
void frmSplash::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Being shown is the first activation: a window system that gives a splash window no focus
    // would otherwise never start the timer.
    if (!event->spontaneous())
        Form_Activate();
}

void frmSplash::Form_Activate() {
    // Enabling a running timer would restart its countdown; an activation only switches it.
    if (m_timer1->isEnabled() != Module1::SplashActive)
        m_timer1->setEnabled(Module1::SplashActive);
}

// At 100 ms a tick, the main window is called for after 1.5 s of counting, and the splash closes
// five counted ticks, 0.5 s, later.
void frmSplash::Timer1_Timer() {
    ++m_splashTicks;
    if (m_splashTicks == kShowMainTick) {
        // Cleared before the callback, so that an activation of the splash during the main
        // window's load does not start the stopped timer again.
        Module1::SplashActive = false;
        // The main window's load may hold a message box open. The splash does not count
        // meanwhile, so it never closes before the main window is on screen and the program
        // always has a window left.
        m_timer1->setEnabled(false);
        m_showMainWindow();
        if (isVisible())
            m_timer1->setEnabled(true);
    } else if (m_splashTicks == kCloseTick) {
        m_timer1->setEnabled(false);
        m_splashTicks = 0;
        close();
    }
}

// Stopping the timer before tick 15 also means that the main window is not brought up.
void frmSplash::Form_Click() {
    m_timer1->setEnabled(false);
    close();
}

// Opens the text the label shows, so the address seen and the address opened cannot differ.
void frmSplash::labURL_Click() {
    m_shell.ShellOpen(labURL->text(), QString(), ModOpenFile::SW_SHOWNOACTIVATE);
}

// Changes one role in a copy of the label's palette, the one QLabel draws plain text with, and
// keeps the rest.
void frmSplash::setLinkColour(const QColor& colour) {
    QPalette palette = labURL->palette();
    palette.setColor(QPalette::WindowText, colour);
    labURL->setPalette(palette);
}

void frmSplash::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_picture);
}

void frmSplash::mousePressEvent(QMouseEvent* event) {
    // A press of another button while the left one is held resets this, and the left release then
    // does not count as a click.
    m_pressed = event->button() == Qt::LeftButton;
}

void frmSplash::mouseReleaseEvent(QMouseEvent* event) {
    // The window keeps getting the mouse while a button is down, so a release can arrive from
    // outside; dragging off the picture cancels the click.
    const bool click = m_pressed && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    m_pressed = false;
    if (click)
        Form_Click();
}

bool frmSplash::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseMove:
        // A move over Label1 matches neither branch and leaves the colour as it was.
        if (watched == labURL)
            setLinkColour(QColor(0, 0, 255));
        else if (watched == Frame1)
            setLinkColour(QColor(0, 0, 0));
        return true;
    case QEvent::MouseButtonRelease:
        // The position is relative to the label, which also receives releases made outside it
        // after a press on it.
        if (watched == labURL && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
            labURL->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint()))
            labURL_Click();
        return true;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // The frame and its labels are no part of the picture: a click there does not close.
        return true;
    default:
        return QWidget::eventFilter(watched, event);
    }
}

namespace {

constexpr int kPictureWidth = 800;
constexpr int kPictureHeight = 641;

// Thermocouple wire pairs by the colour codes of their types: positive leg, negative leg.
const QColor kWirePairs[8][2] = {
    {QColor(230, 200, 40), QColor(200, 40, 40)},  {QColor(250, 250, 250), QColor(200, 40, 40)},
    {QColor(30, 30, 30), QColor(200, 40, 40)},    {QColor(30, 30, 30), QColor(200, 40, 40)},
    {QColor(40, 90, 200), QColor(200, 40, 40)},   {QColor(150, 60, 170), QColor(200, 40, 40)},
    {QColor(120, 120, 120), QColor(200, 40, 40)}, {QColor(240, 140, 40), QColor(200, 40, 40)},
};

void drawModule(QPainter& p, const QRectF& body) {
    QLinearGradient shell(body.topLeft(), body.bottomLeft());
    shell.setColorAt(0, QColor(236, 240, 244));
    shell.setColorAt(1, QColor(188, 196, 206));
    p.setPen(QPen(QColor(90, 100, 112), 2));
    p.setBrush(shell);
    p.drawRoundedRect(body, 10, 10);

    const QRectF label(body.left() + 24, body.top() + 22, body.width() - 48, 58);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(20, 60, 120));
    p.drawRoundedRect(label, 6, 6);
    QFont name(QStringLiteral("DejaVu Sans"));
    name.setPixelSize(30);
    name.setBold(true);
    p.setFont(name);
    p.setPen(Qt::white);
    p.drawText(label, Qt::AlignCenter, QStringLiteral("QX40-K"));

    QFont caption(QStringLiteral("DejaVu Sans"));
    caption.setPixelSize(15);
    p.setFont(caption);
    p.setPen(QColor(60, 70, 84));
    // The text box stops 80 short of the label's right edge to leave room for the lamps, and its
    // middle, 12 + 24 / 2 = 24 below the label, is the lamps' height.
    p.drawText(QRectF(label.left(), label.bottom() + 12, label.width() - 80, 24),
               Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("TC INPUT × 8    RS-485"));

    // Status lamps: power and line activity.
    const qreal lampY = label.bottom() + 24;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(60, 210, 90));
    p.drawEllipse(QPointF(label.right() - 10, lampY), 6, 6);
    p.setBrush(QColor(250, 170, 40));
    p.drawEllipse(QPointF(label.right() - 32, lampY), 6, 6);
}

void drawChannels(QPainter& p, const QRectF& body) {
    QFont small(QStringLiteral("DejaVu Sans"));
    small.setPixelSize(13);
    small.setBold(true);
    p.setFont(small);
    // For the 500 wide body the pitch is 62.5, which puts the first channel's centre at 150 +
    // 31.25 = 181.25.
    const qreal pitch = body.width() / 8.0;
    for (int ch = 0; ch < 8; ++ch) {
        const qreal cx = body.left() + pitch * (ch + 0.5);
        const qreal top = body.bottom() - 64;
        // Two screw terminals per channel.
        for (int leg = 0; leg < 2; ++leg) {
            const QPointF screw(cx + (leg == 0 ? -11 : 11), top + 14);
            p.setPen(QPen(QColor(70, 78, 88), 1.5));
            p.setBrush(QColor(214, 218, 224));
            p.drawEllipse(screw, 8, 8);
            p.drawLine(screw + QPointF(-5, 0), screw + QPointF(5, 0));
        }
        p.setPen(QColor(40, 50, 60));
        p.drawText(QRectF(cx - pitch / 2, top + 26, pitch, 18), Qt::AlignCenter,
                   QStringLiteral("CH%1").arg(ch + 1));

        // The pair runs down and fans out to its hot junction.
        const QPointF junction(cx + (ch - 3.5) * 16, 560 + (ch % 2) * 22);
        for (int leg = 0; leg < 2; ++leg) {
            const QPointF start(cx + (leg == 0 ? -11 : 11), body.bottom());
            QPainterPath wire(start);
            // The first control point lies straight below the terminal, so the wire leaves it
            // vertically; the second lies to the leg's own side, so the two legs meet at the
            // junction from left and right.
            wire.cubicTo(start + QPointF(0, 70), junction + QPointF(leg == 0 ? -18 : 18, -60),
                         junction);
            p.setPen(QPen(kWirePairs[ch][leg], 4, Qt::SolidLine, Qt::RoundCap));
            // The brush left from the screws would otherwise fill the area enclosed by the curve.
            p.setBrush(Qt::NoBrush);
            p.drawPath(wire);
        }
        // Drawn after both wires to cover their ends; the focal point, 3 up and left of the
        // centre, makes the highlight.
        QRadialGradient bead(junction, 9, junction - QPointF(3, 3));
        bead.setColorAt(0, QColor(255, 240, 200));
        bead.setColorAt(1, QColor(200, 110, 40));
        p.setPen(Qt::NoPen);
        p.setBrush(bead);
        p.drawEllipse(junction, 8, 8);
    }
}

} // namespace

// Layers are painted from back to front: background, grid, titles, module, then the channels,
// whose screws lie on the module's body.
QPixmap drawSplashPicture() {
    QPixmap picture(kPictureWidth, kPictureHeight);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);

    QLinearGradient sky(0, 0, 0, kPictureHeight);
    sky.setColorAt(0, QColor(16, 42, 82));
    sky.setColorAt(1, QColor(6, 18, 38));
    // A new QPixmap has undefined content, so the fill has to cover all of it.
    p.fillRect(picture.rect(), sky);

    // A faint measurement grid.
    p.setPen(QPen(QColor(255, 255, 255, 18), 1));
    for (int x = 0; x < kPictureWidth; x += 40)
        p.drawLine(x, 0, x, kPictureHeight);
    // The last line falls on y 640, the bottom row of the 641.
    for (int y = 0; y < kPictureHeight; y += 40)
        p.drawLine(0, y, kPictureWidth, y);

    QFont title(QStringLiteral("DejaVu Sans"));
    title.setPixelSize(76);
    title.setBold(true);
    p.setFont(title);
    p.setPen(Qt::white);
    p.drawText(QRectF(0, 40, kPictureWidth, 90), Qt::AlignCenter, QStringLiteral("QX40-K"));

    QFont subtitle(QStringLiteral("DejaVu Sans"));
    subtitle.setPixelSize(22);
    p.setFont(subtitle);
    p.setPen(QColor(170, 200, 235));
    p.drawText(QRectF(0, 130, kPictureWidth, 34), Qt::AlignCenter,
               QStringLiteral("8-channel thermocouple transmitter  ·  Modbus-RTU"));

    // Margins of 150 on both sides centre the 500 wide body in the 800 wide picture.
    const QRectF body(150, 200, 500, 230);
    drawModule(p, body);
    drawChannels(p, body);

    // Both helpers leave their own font and pen in the painter, so these are set again.
    p.setFont(subtitle);
    p.setPen(QColor(150, 180, 215));
    p.drawText(QRectF(0, 600, kPictureWidth, 30), Qt::AlignCenter,
               QStringLiteral("K  J  R  S  T  E  B  N"));
    return picture;
}
