/*
 * Lets ISubclass clients intercept chosen event types of QObjects through one shared Dispatcher,
 * installed as event filter on each hooked object. AttachMessage records a client per object and
 * type and hooks the object on its first attachment; DetachMessage and DetachClient undo that, and
 * unhook once no attachment is left. A hooked event goes to the clients of its type from the last
 * attached to the first. The first-attached client's MsgResponse can have the object's own event()
 * run before it; otherwise, the last client called decides whether the object handles the event
 * afterwards or not at all. Destruction of a hooked object is passed on as DestroyMessage before
 * its entry is dropped.
 */
#include "MSubclass.h"

#include "platform/RuntimeError.h"

#include <QCoreApplication>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QThread>

namespace {

struct Hooked {
    // Number of client/type pairs on this object; while it is zero, the filter and the destroyed
    // connection are not set up.
    int attachments = 0;
    // Per event type, the clients in attach order (the first attached at the front).
    QHash<int, QList<ISubclass*>> clients;
    // Kept so that unhook can cut exactly this connection.
    QMetaObject::Connection destroyed;
};

class Dispatcher : public QObject {
public:
    QHash<QObject*, Hooked> hooked;
    // The event type being handed to a client, read by CurrentMessage.
    int currentMessage = 0;

    bool eventFilter(QObject* watched, QEvent* event) override;
    void objectDestroyed(QObject* object);
    bool attached(QObject* object, int type, ISubclass* client) const
    {
        const auto it = hooked.constFind(object);
        return it != hooked.cend() && it->clients.value(type).contains(client);
    }
};

QSet<ISubclass*>& liveClients()
{
    // Clients attached at some time and not yet destroyed; lets the filter ask MsgResponse only of
    // a client that is still alive.
    static QSet<ISubclass*> clients;
    return clients;
}

QPointer<Dispatcher>& dispatcherSlot()
{
    static QPointer<Dispatcher> slot;
    return slot;
}

Dispatcher* dispatcher(bool create)
{
    QPointer<Dispatcher>& slot = dispatcherSlot();
    if (!slot && create) {
        slot = new Dispatcher;
        // Parented to the application when there is one. The QPointer turns null if the dispatcher
        // is deleted with it, and the next attach then makes a new one.
        if (QCoreApplication::instance())
            slot->setParent(QCoreApplication::instance());
    }
    return slot.data();
}

// Hands the event to a client; nothing it throws may leave the event dispatch.
void callClient(ISubclass* client, QObject* object, QEvent* event)
{
    try {
        client->WindowProc(object, event);
    } catch (...) {
    }
}

[[noreturn]] void raiseWindowError(long number, const char* description)
{
    throw RuntimeError(RuntimeError::kObjectError + number, errorSource(QStringLiteral("WindowProc")),
                       QString::fromLatin1(description));
}

void unhook(Dispatcher* d, QObject* object)
{
    const auto it = d->hooked.find(object);
    if (it == d->hooked.end())
        return;
    // The object is still alive here, unlike in objectDestroyed, so its filter is removed too.
    object->removeEventFilter(d);
    QObject::disconnect(it->destroyed);
    d->hooked.erase(it);
}

bool Dispatcher::eventFilter(QObject* watched, QEvent* event)
{
    const auto it = hooked.constFind(watched);
    if (it == hooked.cend())
        return false;
    const int type = int(event->type());
    // A copy, so clients that attach or detach during the loop do not change the list being
    // walked.
    const QList<ISubclass*> clients = it->clients.value(type);
    if (clients.isEmpty())
        return false;

    QPointer<QObject> guard(watched);
    bool targetCalled = false;
    ISubclass* last = nullptr;
    for (qsizetype i = clients.size() - 1; i >= 0; --i) {
        ISubclass* client = clients.at(i);
        // A client detached (or destroyed) by an earlier one is skipped.
        if (!attached(watched, type, client))
            continue;
        currentMessage = type;
        // Only the first-attached client can have the target run first, and only once. The client
        // is then checked again, since event() may have detached it.
        if (i == 0 && client->MsgResponse() == ISubclass::DefaultBefore && !targetCalled) {
            watched->event(event);
            targetCalled = true;
            if (!guard)
                return true;
            if (!attached(watched, type, client))
                continue;
        }
        callClient(client, watched, event);
        if (!guard)
            return true; // the object is gone: nothing may touch it any more
        last = client;
    }
    // No client ran, so the event counts as handled only if the target was already called.
    if (!last)
        return targetCalled;
    // The target already ran, so the event is consumed and is not delivered a second time.
    if (targetCalled)
        return true;
    currentMessage = type; // a client may have caused other events meanwhile
    // Returning false lets delivery continue to the object, which then handles the event after the
    // clients.
    if (liveClients().contains(last) && last->MsgResponse() == ISubclass::DefaultAfter)
        return false; // the target handles it now
    return true;
}

void Dispatcher::objectDestroyed(QObject* object)
{
    const auto it = hooked.constFind(object);
    if (it == hooked.cend())
        return;
    const int type = int(MSubclass::DestroyMessage());
    // The clients of DestroyMessage get it in the same last-to-first order. The entry is then
    // dropped without removeEventFilter.
    const QList<ISubclass*> clients = it->clients.value(type);
    if (!clients.isEmpty()) {
        QEvent event(MSubclass::DestroyMessage());
        for (qsizetype i = clients.size() - 1; i >= 0; --i) {
            if (!attached(object, type, clients.at(i)))
                continue;
            currentMessage = type;
            callClient(clients.at(i), object, &event);
        }
    }
    hooked.remove(object);
}

}

ISubclass::~ISubclass()
{
    liveClients().remove(this);
    MSubclass::DetachClient(this);
}

namespace MSubclass {

QEvent::Type DestroyMessage()
{
    // Registered once, on first use, so every call returns the same type.
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

void AttachMessage(ISubclass* client, QObject* hWnd, int iMsg)
{
    if (!hWnd)
        raiseWindowError(kInvalidWindow, "Invalid window");
    Dispatcher* d = dispatcher(true);
    // Both the object and the dispatcher must live in the calling thread.
    if (hWnd->thread() != QThread::currentThread() || d->thread() != hWnd->thread())
        raiseWindowError(kExternalWindow, "Can't modify external window");
    if (!client)
        RuntimeError::raise(5, QString());
    Hooked& hooked = d->hooked[hWnd];
    QList<ISubclass*>& clients = hooked.clients[iMsg];
    // If attachments is 0, operator[] has just made this entry, so it is taken out again before
    // raising.
    if (clients.contains(client)) {
        if (hooked.attachments == 0)
            d->hooked.remove(hWnd);
        raiseWindowError(kAlreadyHandled, "Message already handled by another class");
    }
    clients.append(client);
    liveClients().insert(client);
    // The filter and the destroyed connection are set up only on the first attachment.
    if (hooked.attachments == 0) {
        hWnd->installEventFilter(d);
        hooked.destroyed = QObject::connect(hWnd, &QObject::destroyed, d,
                                            [d](QObject* object) { d->objectDestroyed(object); });
    }
    ++hooked.attachments;
}

void DetachMessage(ISubclass* client, QObject* hWnd, int iMsg)
{
    Dispatcher* d = dispatcher(false);
    if (!d || !hWnd)
        return;
    const auto it = d->hooked.find(hWnd);
    if (it == d->hooked.end())
        return;
    const auto cit = it->clients.find(iMsg);
    if (cit == it->clients.end())
        return;
    const qsizetype at = cit->indexOf(client);
    if (at < 0)
        return;
    cit->removeAt(at);
    if (cit->isEmpty())
        it->clients.erase(cit);
    // Unhooks the object once its last attachment is gone.
    if (--it->attachments <= 0)
        unhook(d, hWnd);
}

void DetachClient(ISubclass* client)
{
    Dispatcher* d = dispatcher(false);
    if (!d)
        return;
    QList<QObject*> emptied;
    for (auto it = d->hooked.begin(); it != d->hooked.end(); ++it) {
        for (auto cit = it->clients.begin(); cit != it->clients.end();) {
            // removeAll counts every copy of client, and emptied type lists are erased along the
            // way.
            it->attachments -= int(cit->removeAll(client));
            cit = cit->isEmpty() ? it->clients.erase(cit) : std::next(cit);
        }
        if (it->attachments <= 0)
            emptied << it.key();
    }
    // Unhooking erases from hooked, so it waits until the walk over hooked is over.
    for (QObject* object : emptied)
        unhook(d, object);
}

long CallOldWindowProc(QObject* hWnd, QEvent* event)
{
    Dispatcher* d = dispatcher(false);
    if (!d || !hWnd || !event || !d->hooked.contains(hWnd))
        return 0;
    // QObject::event is called directly, so event filters, the dispatcher included, are bypassed.
    // Returns 1 when the object handled the event.
    return hWnd->event(event) ? 1 : 0;
}

int CurrentMessage()
{
    const Dispatcher* d = dispatcher(false);
    return d ? d->currentMessage : 0;
}

bool IsHooked(QObject* hWnd)
{
    const Dispatcher* d = dispatcher(false);
    return d && hWnd && d->hooked.contains(hWnd);
}

}
