#pragma once
#include "Picture.h"

class PropertyBag;

#include <QVariant>

// Pictures in a saved property set, in the two forms the saved sets hold.
namespace SavedPicture {
// The controls' form: nothing is an invalid QVariant, anything else a small map holding the
// kind and the image.
QVariant toVariant(const Picture& picture);
// Also takes the toolbar's form below.
Picture fromVariant(const QVariant& value);

// The toolbar's form: image file bytes, PNG for a bitmap and ICO for an icon (any readable
// format, SVG included, is taken on reading); an empty byte array is an empty picture and
// nothing an invalid QVariant.
QVariant toImageBytes(const Picture& picture);
Picture fromImageBytes(const QVariant& value);

// The pictures of bag that are in the controls' form put into the toolbar's form, which the
// text form of a saved set (.bag) holds.
void mapsToImageBytes(PropertyBag& bag);
}
