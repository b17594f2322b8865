/*
 * Guards a button's three-picture array. Both accessors check the index before touching the array
 * and raise error 9 with the source "clsBSButton:APicture" when the index lies outside 0..2.
 */
#include "clsBSButton.h"

#include "platform/RuntimeError.h"

namespace {
void checkIndex(int which, const char* proc)
{
    if (which < 0 || which > 2)
        RuntimeError::raise(9, errorSource(QStringLiteral("clsBSButton:") + QLatin1String(proc)));
}
}

const Picture& clsBSButton::APicture(int whichPicture) const
{
    checkIndex(whichPicture, "APicture");
    return m_pictures[static_cast<size_t>(whichPicture)];
}

void clsBSButton::setAPicture(int whichPicture, const Picture& picture)
{
    checkIndex(whichPicture, "APicture");
    m_pictures[static_cast<size_t>(whichPicture)] = picture;
}
