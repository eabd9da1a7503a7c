#pragma once
// The program's language: the program's and Qt's own translations and the number format.

#include "app/gui/options_form.h"

namespace kv {

void ApplyProgramLanguage(int Language);

}  // namespace kv
