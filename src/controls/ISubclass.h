#pragma once

class QEvent;
class QObject;

// A client of the event hooks (MSubclass): it sees the events it attached to, and says per
// event type how the target's own handling runs (read MSubclass::CurrentMessage()).
class ISubclass {
public:
    // 0: the client consumes the event (the target never sees it);
    // 1: the target handles it after the clients;
    // 2: the target handles it before the last client.
    enum Response { Consume = 0, DefaultAfter = 1, DefaultBefore = 2 };

    ISubclass() = default;
    ISubclass(const ISubclass&) = delete;
    ISubclass& operator=(const ISubclass&) = delete;
    // Detaches the client from everything it is still attached to.
    virtual ~ISubclass();

    virtual long MsgResponse() const { return m_response; }
    virtual void setMsgResponse(long value) { m_response = value; }
    virtual long WindowProc(QObject* hWnd, QEvent* event) = 0;

private:
    long m_response = DefaultAfter;
};
