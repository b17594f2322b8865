#pragma once
#include "ISubclass.h"

#include <QEvent>

class QObject;

// Event hooks: any number of ISubclass clients see chosen event types of an object of this
// thread, the last attached first, without each installing its own event filter.
namespace MSubclass {

// Error numbers (added to the object error base), source "<exe>.WindowProc".
inline constexpr long kCantSubclass = 13081;
inline constexpr long kAlreadyHandled = 13082;
inline constexpr long kInvalidWindow = 13083;
inline constexpr long kExternalWindow = 13084;

// The pseudo event handed to clients of it when the hooked object is destroyed.
QEvent::Type DestroyMessage();

// Hooks event type `iMsg` of `hWnd` for the client. Raises 13082 when this client is attached
// to it already, 13083 for no object, 13084 for an object of another thread.
void AttachMessage(ISubclass* client, QObject* hWnd, int iMsg);
// Unhooks; does nothing when the client is not attached to it.
void DetachMessage(ISubclass* client, QObject* hWnd, int iMsg);
// Detaches the client from every object.
void DetachClient(ISubclass* client);
// The object's own handling of the event (its event()), for clients that want it from inside
// WindowProc; 0 when the object is not hooked.
long CallOldWindowProc(QObject* hWnd, QEvent* event);
// The event type most recently handed to a client.
int CurrentMessage();
// Whether the object is hooked at all (anything attached to it).
bool IsHooked(QObject* hWnd);

}
