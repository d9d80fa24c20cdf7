#pragma once
// A platform service that reaches up into the window: the include check must refuse it.
#include "base/Text.h"
#include "ui/FormMain.h"
