#pragma once
#include "MSubclass.h"

// The event hooks as an object: each member forwards to MSubclass.
class GSubclass {
public:
    void AttachMessage(ISubclass* client, QObject* hWnd, int iMsg) { MSubclass::AttachMessage(client, hWnd, iMsg); }
    void DetachMessage(ISubclass* client, QObject* hWnd, int iMsg) { MSubclass::DetachMessage(client, hWnd, iMsg); }
    int CurrentMessage() const { return MSubclass::CurrentMessage(); }
    long CallOldWindowProc(QObject* hWnd, QEvent* event) { return MSubclass::CallOldWindowProc(hWnd, event); }
};
