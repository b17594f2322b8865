#pragma once
#include "BuildInfo.h"

#include <QString>

// The project's contacts that the about box shows and the web and mail commands open; an
// empty one is not set. They start as the build's settings (ENVPRINT_CONTACT_*).
struct Contacts {
    QString web;
    QString mail;
    QString messenger;

    static Contacts& current()
    {
        static Contacts c{QString::fromUtf8(BuildInfo::ContactWeb), QString::fromUtf8(BuildInfo::ContactMail),
                          QString::fromUtf8(BuildInfo::ContactMessenger)};
        return c;
    }
};
