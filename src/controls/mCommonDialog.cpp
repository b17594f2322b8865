/*
 * Fills a file request or a sixteen-slot custom colour table and passes it to the shared Dialogs
 * instance, which shows the platform dialog and answers the result.
 */
#include "mCommonDialog.h"

#include "platform/Dialogs.h"

#include <array>

namespace mCommonDialog {

QStringList ShowOpen(QWidget* owner, const QString& title, const QString& filter, const QString& defaultExt,
                     bool multiple)
{
    FileRequest request;
    request.mode = multiple ? FileRequest::OpenMany : FileRequest::Open;
    // Only files that already exist can be chosen.
    request.mustExist = true;
    request.title = title;
    request.filter = filter;
    request.defaultSuffix = defaultExt;
    return Dialogs::instance().pickFiles(owner, request);
}

std::optional<quint32> ShowColour(QWidget* owner, quint32 initial)
{
    // The page keeps no custom colours of its own between calls.
    std::array<quint32, 16> custom{};
    // Each of the 16 custom slots starts as 0xFFFFFF, white in the 0x00BBGGRR form.
    custom.fill(0xFFFFFFu);
    return Dialogs::instance().pickColour(owner, initial, custom, false);
}

}
