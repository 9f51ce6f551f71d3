#pragma once
// GoogleTest's injection point for local printers, which its own printers header includes at its
// end: this folder comes before GoogleTest's on the test targets' include path, so its printers
// reach every file that includes GoogleTest.

#include "support/Printers.h"
