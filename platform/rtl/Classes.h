// The class library of the runtime layer in one include: streams, string lists,
// persistent objects and components.
#pragma once

#include "Component.h"
#include "StringList.h"
#include "Streams.h"
