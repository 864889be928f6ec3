// Qt objects as components of the translator's walk (see kelComponent.h).
//
// The components of a Qt form are its QObjects with an object name that is not
// empty and does not start with "qt_" (Qt's own parts). Unnamed objects are
// passed through: the components a component owns are its named children and,
// below every child that is not a component, that child's components, in
// child order. A component's owner is its nearest ancestor that is a
// component; a form's chain ends at the form. Qt's stock dialogs (file, font,
// colour dialogs, message boxes) own no components: their parts are Qt's, and
// their texts reach the translator through the Qt text bridge.
#pragma once

#include "kelComponent.h"

class QObject;

const TkelComponentKind& QtComponentKind();
// The handle of Object (the nil handle for nil).
TkelComponent QtComponent(QObject* Object);
// The Qt object behind Component; nil for the nil handle and for other kinds.
QObject* QtObject(TkelComponent Component);
// Whether Object takes part in the walk as a component.
bool IsQtComponent(const QObject* Object);
