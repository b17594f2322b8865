// Pointer, buttons, clicks, hover and the two timers of ovkToolbar.
#include "ovkToolbar.h"

#include "basTovanIFceComp.h"
#include "platform/ControlCodes.h"
#include "platform/GuardedCall.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QPointer>

namespace {
// A host handler's error is shown, as the flat button shows it; nothing crosses Qt's event loop.
template <typename F>
void guarded(QWidget* owner, F&& f)
{
    // The handler runs through ControlCodes::runGuarded. Anything still thrown past it is
    // swallowed here, so no error leaves a Qt event handler.
    try {
        ControlCodes::runGuarded(owner, std::function<void()>(std::forward<F>(f)));
    } catch (...) {
    }
}
}

// Stops a pending tip, hides any tip on show and clears the extender text. The pointer-check timer
// restarts only while the control is enabled.
void ovkToolbar::ResetTip()
{
    m_tmrTip.stop();
    basTovanIFceComp::HideToolTip();
    if (Enabled())
        m_tmrCheck.start();
    m_extenderToolTipText.clear();
}

void ovkToolbar::ArmTip(const QString& text)
{
    // Empty tip text, or ShowToolTips off, hides the tip instead of arming it. Otherwise the text
    // waits in m_tipTag until tipElapsed shows it.
    if (!text.isEmpty() && m_showToolTips) {
        m_tipTag = text;
        m_tmrTip.start();
    } else {
        basTovanIFceComp::HideToolTip();
        m_tmrTip.stop();
        m_extenderToolTipText.clear();
    }
}

void ovkToolbar::tipElapsed()
{
    ResetTip();
    // The tip shows only if the pointer is still over the window. When ShowToolTip returns false,
    // the text is handed to the host's standard tip instead.
    if (basTovanIFceComp::IsMouseOverWindow(this)) {
        if (!basTovanIFceComp::ShowToolTip(m_tipTag, QCursor::pos(), QApplication::activeWindow(), &m_toolTipFont))
            m_extenderToolTipText = m_tipTag;
    }
}

void ovkToolbar::checkPointer()
{
    if (!basTovanIFceComp::IsMouseOverWindow(this))
        onPointerLeft();
}

void ovkToolbar::onPointerLeft()
{
    m_mouseX = 0;
    m_mouseY = 0;
    m_pointerButton = 0;
    // The old hot position is given to ResetHotButton before it is zeroed.
    ResetHotButton(m_hotButton);
    m_hotButton = 0;
    m_tmrCheck.stop();
    m_tmrTip.stop();
}

void ovkToolbar::onMouseMove(int button, int shift, float x, float y)
{
    m_mouseX = x;
    m_mouseY = y;
    const int i = IsWithinButton(x, y);
    // The pointer button is the hit-tested position only while the pointer is over the window;
    // otherwise it is 0.
    m_pointerButton = static_cast<qint16>(basTovanIFceComp::IsMouseOverWindow(this) ? i : 0);
    // Outside every button, any highlight and tip are cleared. MouseMove is raised only in this
    // branch, never over a button.
    if (i == 0) {
        if (m_hotButton != 0) {
            ResetHotButton(m_hotButton);
            m_hotButton = 0;
            m_tmrCheck.stop();
        }
        m_tmrTip.stop();
        basTovanIFceComp::HideToolTip();
        m_extenderToolTipText.clear();
        emit MouseMove(button, shift, x, y);
        return;
    }
    // Moving within the hot button does nothing more, so tips and redraws are not restarted on
    // every move.
    if (i == m_hotButton)
        return;
    const std::shared_ptr<clsBSButton> b = Button(i);
    if (b->Style == tbbsButton) {
        ArmTip(b->ToolTipText);
    } else {
        m_tmrTip.stop();
        basTovanIFceComp::HideToolTip();
        m_extenderToolTipText.clear();
    }
    ResetHotButton(m_hotButton);
    if (b->Enabled) {
        // Styles other than tbbsButton become hot with no redraw and no ButtonMouseOver.
        if (b->Style != tbbsButton) {
            m_hotButton = static_cast<qint16>(i);
            return;
        }
        // While the mouse is held down, a button entered is drawn lowered.
        RefreshButton(i, m_mouseIsDown, false);
        m_tmrCheck.start();
    }
    // A ButtonMouseOver handler may destroy the control; the QPointer then becomes null, and the
    // hot position is not written.
    QPointer<ovkToolbar> self(this);
    emit ButtonMouseOver(i, b->Key);
    if (self)
        m_hotButton = static_cast<qint16>(i);
}

void ovkToolbar::onMouseDown(int button, int shift, float x, float y)
{
    m_mouseIsDown = true;
    // The hot position moves to pressed and hot is cleared. The onMouseMove below then treats the
    // button under the pointer as newly entered and redraws it lowered, because m_mouseIsDown is
    // already true.
    m_pressedButton = m_hotButton;
    m_hotButton = 0;
    ResetTip();
    QPointer<ovkToolbar> self(this);
    onMouseMove(button, shift, x, y);
    if (self)
        emit MouseDown(button, shift, x, y);
}

void ovkToolbar::onMouseUp(int button, int shift, float x, float y)
{
    m_mouseIsDown = false;
    // MouseUp is raised before any button handling; a handler that destroys the control ends the
    // path there.
    m_hotButton = m_pressedButton;
    ResetTip();
    QPointer<ovkToolbar> self(this);
    emit MouseUp(button, shift, x, y);
    if (!self)
        return;
    // A button value of 0 skips hit-testing, so no button is treated as clicked.
    const int i = button == 0 ? 0 : IsWithinButton(x, y);
    // A release with button value 2 over empty surface raises the control's own RightClick.
    if (button != 0 && i == 0 && button == 2) {
        emit RightClick();
        if (!self)
            return;
    }
    if (i != 0) {
        RefreshButton(i, false, false);
        const std::shared_ptr<clsBSButton> b = Button(i);
        const QString key = b->Key;
        // Other styles and disabled buttons only lose their highlight.
        if (b->Style != tbbsButton || !b->Enabled) {
            ResetHotButton(i);
        } else if (button != 1) {
            bool cancelBeep = false;
            emit ButtonRightClick(i, key, &cancelBeep);
            if (!self)
                return;
            if (!cancelBeep)
                basTovanIFceComp::Beep();
        } else {
            bool cancel = false;
            emit BeforeButtonClick(i, key, &cancel);
            if (!self)
                return;
            // The click goes ahead unless a BeforeButtonClick handler sets Cancel. m_clickRaised
            // tells mouseReleaseEvent not to raise the surface Click.
            if (!cancel) {
                basTovanIFceComp::PlayResourceSound(QStringLiteral("BUTTON_CLICK"), m_playSounds);
                m_clickRaised = true;
                // Before ApplyGroupCheck, the position is checked against ButtonCount again, since
                // a BeforeButtonClick handler can delete buttons.
                if (i <= m_buttonCount)
                    ApplyGroupCheck(i);
                emit ButtonClick(i, key);
                if (!self)
                    return;
            }
        }
    }
    ResetTip();
}

void ovkToolbar::mouseMoveEvent(QMouseEvent* event)
{
    guarded(this, [&] {
        onMouseMove(ControlCodes::mouseButtons(event->buttons()), ControlCodes::shiftState(event->modifiers()), float(event->position().x()),
                    float(event->position().y()));
    });
}

void ovkToolbar::mousePressEvent(QMouseEvent* event)
{
    // Each new press clears the double-click mark, so only the release that follows a double-click
    // is affected.
    m_afterDoubleClick = false;
    guarded(this, [&] {
        onMouseDown(ControlCodes::mouseButtons(event->button()), ControlCodes::shiftState(event->modifiers()), float(event->position().x()),
                    float(event->position().y()));
    });
}

void ovkToolbar::mouseReleaseEvent(QMouseEvent* event)
{
    QPointer<ovkToolbar> self(this);
    // Whether the release is inside the control, and whether the left button was released, are
    // worked out before any handler runs.
    const bool inside = rect().contains(event->position().toPoint());
    const bool left = event->button() == Qt::LeftButton;
    guarded(this, [&] {
        onMouseUp(ControlCodes::mouseButtons(event->button()), ControlCodes::shiftState(event->modifiers()), float(event->position().x()),
                  float(event->position().y()));
    });
    if (!self)
        return;
    // The surface's own click: only when no button click was taken from it.
    const bool raised = m_clickRaised;
    // Both flags are read and cleared on every release, so they never carry over to a later click.
    const bool afterDoubleClick = m_afterDoubleClick;
    m_clickRaised = false;
    m_afterDoubleClick = false;
    if (left && inside && !raised && !afterDoubleClick) {
        guarded(this, [&] { emit Click(); });
    }
}

void ovkToolbar::mouseDoubleClickEvent(QMouseEvent*)
{
    // Marks the next release, so it raises no Click after the DblClick.
    m_afterDoubleClick = true;
    guarded(this, [&] { emit DblClick(); });
}

void ovkToolbar::leaveEvent(QEvent* event)
{
    // The base handler runs first; then the hover and tip state is reset as though the pointer had
    // left.
    QWidget::leaveEvent(event);
    guarded(this, [&] { onPointerLeft(); });
}
